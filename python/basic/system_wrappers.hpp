// Wrappers of reading a data-file and of the system data: components, phases, constituents, sublattices.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

// Declares the Python-callable functions that query the system data, with a doc string for each.
// They follow the C calling conventions of CPython: functions without parameters take the module
// and one unused object, the others take the module, a tuple and a keyword dictionary. The method
// table entry of a function must use the flags that fit its form. A null return means that a
// Python exception is set.
PyObject* tqrfil(PyObject* module, PyObject* unused);
PyObject* tqinsc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgnsc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcnsc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqnosc(PyObject* module, PyObject* unused);
PyObject* tqstsc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqinp(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgnp(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqmodl(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqnop(PyObject* module, PyObject* unused);
PyObject* tqinpc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgnpc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqpcis(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqnopc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqstpc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqchar(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqinlc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgnlc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqnosl(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqnolc(PyObject* module, PyObject* args, PyObject* kwargs);

// The extern matters: a const array at namespace scope is otherwise private to its source file.
// Because the defining file includes this header, its definitions can be linked from elsewhere.
// The bounds are left open, so sizeof cannot be applied to these names here.
extern const char tqrfil_doc[];
extern const char tqinsc_doc[];
extern const char tqgnsc_doc[];
extern const char tqcnsc_doc[];
extern const char tqnosc_doc[];
extern const char tqstsc_doc[];
extern const char tqinp_doc[];
extern const char tqgnp_doc[];
extern const char tqmodl_doc[];
extern const char tqnop_doc[];
extern const char tqinpc_doc[];
extern const char tqgnpc_doc[];
extern const char tqpcis_doc[];
extern const char tqnopc_doc[];
extern const char tqstpc_doc[];
extern const char tqchar_doc[];
extern const char tqinlc_doc[];
extern const char tqgnlc_doc[];
extern const char tqnosl_doc[];
extern const char tqnolc_doc[];

}  // namespace qv::basic
