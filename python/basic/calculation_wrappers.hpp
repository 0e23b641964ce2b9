// Wrappers of the equilibrium calculation: tqce and tqcen; tqmap and tqmapl.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqce(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcen(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqmap(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqmapl(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqce_doc[];
extern const char tqcen_doc[];
extern const char tqmap_doc[];
extern const char tqmapl_doc[];

}  // namespace qv::basic
