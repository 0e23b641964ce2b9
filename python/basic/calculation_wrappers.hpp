// Wrappers of the equilibrium calculation: tqce and tqcen.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqce(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcen(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqce_doc[];
extern const char tqcen_doc[];

}  // namespace qv::basic
