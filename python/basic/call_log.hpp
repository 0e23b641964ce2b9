// The public switches of the call log: enable_logging and disable_logging.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

// logging.CRITICAL + 1: the logger level while the log is off. New reference.
PyObject* logging_off_level(PyObject* logging);

PyObject* enable_logging(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* disable_logging(PyObject* module, PyObject* unused);
extern const char enable_logging_doc[];
extern const char disable_logging_doc[];

}  // namespace qv::basic
