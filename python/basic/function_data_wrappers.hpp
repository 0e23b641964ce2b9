// Wrappers of the named functions and function sums: tqnfct, tqgfct, tqifct, tqcfct, tqgsum,
// tqcsum and tqefct.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqnfct(PyObject* module, PyObject* unused);
PyObject* tqgfct(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqifct(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcfct(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgsum(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcsum(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqefct(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqnfct_doc[];
extern const char tqgfct_doc[];
extern const char tqifct_doc[];
extern const char tqcfct_doc[];
extern const char tqgsum_doc[];
extern const char tqcsum_doc[];
extern const char tqefct_doc[];

}  // namespace qv::basic
