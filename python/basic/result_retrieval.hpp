// Wrapper of the result retrieval of the last calculation: tqgetr.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqgetr(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqgetr_doc[];

}  // namespace qv::basic
