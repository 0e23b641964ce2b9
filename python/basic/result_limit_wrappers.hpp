// Wrappers of the further result and limit routines: the settings listing.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqshow(PyObject* module, PyObject* unused);

extern const char tqshow_doc[];

}  // namespace qv::basic
