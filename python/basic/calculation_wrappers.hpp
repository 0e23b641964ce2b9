// Wrappers of the equilibrium calculation: tqce, tqcen, tqcel, tqcenl; tqmap and tqmapl.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

// Declares six wrappers that share the CPython signature for positional plus keyword arguments, so
// a method table entry for them needs METH_VARARGS | METH_KEYWORDS and a cast to PyCFunction.
PyObject* tqce(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcen(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcel(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcenl(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqmap(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqmapl(PyObject* module, PyObject* args, PyObject* kwargs);

// The arrays have no size here, so sizeof cannot be applied to them.
extern const char tqce_doc[];
extern const char tqcen_doc[];
extern const char tqcel_doc[];
extern const char tqcenl_doc[];
extern const char tqmap_doc[];
extern const char tqmapl_doc[];

}  // namespace qv::basic
