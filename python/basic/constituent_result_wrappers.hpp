// Wrappers of single values of one phase constituent, sublattice constituent, pair or quadruplet:
// tqgdpc, tqgtlc and devuri.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqgdpc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgtlc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* devuri(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqgdpc_doc[];
extern const char tqgtlc_doc[];
extern const char devuri_doc[];

}  // namespace qv::basic
