// Wrappers of initialisation, settings, units, capacities and files.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

// Declares the entry points through which Python reaches the core's settings, units, capacities
// and files, each paired with a docstring array. Functions with an `unused` parameter have the
// shape of CPython's no-argument methods; the others take a tuple and a keyword dictionary, so the
// method table must register them with matching flags.
PyObject* tqini(PyObject* module, PyObject* unused);
PyObject* tqcprt(PyObject* module, PyObject* unused);
PyObject* tqvers(PyObject* module, PyObject* unused);
PyObject* tqconf(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqsize(PyObject* module, PyObject* unused);
PyObject* tqused(PyObject* module, PyObject* unused);
PyObject* tqgio(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcio(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqopen(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqwstr(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqopna(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqclos(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgsu(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcsu(PyObject* module, PyObject* args, PyObject* kwargs);

// These declarations must be visible where the arrays are defined: a const array at namespace
// scope otherwise has internal linkage and could not be linked from elsewhere.
extern const char tqini_doc[];
extern const char tqcprt_doc[];
extern const char tqvers_doc[];
extern const char tqconf_doc[];
extern const char tqsize_doc[];
extern const char tqused_doc[];
extern const char tqgio_doc[];
extern const char tqcio_doc[];
extern const char tqopen_doc[];
extern const char tqwstr_doc[];
extern const char tqopna_doc[];
extern const char tqclos_doc[];
extern const char tqgsu_doc[];
extern const char tqcsu_doc[];

}  // namespace qv::basic
