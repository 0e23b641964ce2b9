// Wrappers of the excess parameters and ternary designations of a phase: tqlpar, tqgpar, tqnpar,
// tqnexc and tqektm.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqlpar(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgpar(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqnpar(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqnexc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqektm(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqlpar_doc[];
extern const char tqgpar_doc[];
extern const char tqnpar_doc[];
extern const char tqnexc_doc[];
extern const char tqektm_doc[];

}  // namespace qv::basic
