// capture_qv_stdout: a decorator that routes the core's LIST output through Python's print.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

// Creates the closure type for `module` (called once from the module body).
PyTypeObject* create_capture_closure_type(PyObject* module);

PyObject* capture_qv_stdout(PyObject* module, PyObject* args, PyObject* kwargs);
extern const char capture_qv_stdout_doc[];

}  // namespace qv::basic
