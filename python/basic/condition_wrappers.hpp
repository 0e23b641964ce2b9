// Wrappers of the conditions of the next calculation: tqsetc and tqremc.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqsetc(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqremc(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqsetc_doc[];
extern const char tqremc_doc[];

}  // namespace qv::basic
