// Wrappers of the thermodynamic data of phase constituents, tqgdat and tqcdat, and tqwasc.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqgdat(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcdat(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqwasc(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqgdat_doc[];
extern const char tqcdat_doc[];
extern const char tqwasc_doc[];

}  // namespace qv::basic
