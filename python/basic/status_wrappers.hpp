// Wrappers of the phase and constituent statuses: tqgsp, tqcsp, tqgspc, tqcspc.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqgsp(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcsp(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqgspc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqcspc(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqgsp_doc[];
extern const char tqcsp_doc[];
extern const char tqgspc_doc[];
extern const char tqcspc_doc[];

}  // namespace qv::basic
