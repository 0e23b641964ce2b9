// Wrappers of the equilibrium calculation with the result table: tqcel and tqcenl.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqcel(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcenl(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqcel_doc[];
extern const char tqcenl_doc[];

}  // namespace qv::basic
