// Wrappers of the thermodynamic data of phase constituents: tqgdat and tqcdat.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqgdat(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcdat(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqgdat_doc[];
extern const char tqcdat_doc[];

}  // namespace qv::basic
