// What the module keeps per module object: the default log level and the closure type of the capture.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

// Zero-filled by the interpreter when the module object is created.
struct ModuleState {
    PyObject* default_log_level;     // logging.DEBUG as it was at import
    PyTypeObject* capture_closure;   // the type of the closures of capture_qv_stdout
};

inline ModuleState* module_state(PyObject* module)
{
    return static_cast<ModuleState*>(PyModule_GetState(module));
}

}  // namespace qv::basic
