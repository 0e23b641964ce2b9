// Wrapper of the limits of the target variables pressure, volume and temperature: tqclim.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqclim(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqclim_doc[];

}  // namespace qv::basic
