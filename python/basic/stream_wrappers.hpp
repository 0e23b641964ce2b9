// Wrappers of the streams: defining one (tqsttp), its amounts (tqstca), the conditions of a
// stream calculation (tqstec), removing streams (tqstrm) and a stream's properties (tqstxp).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

PyObject* tqsttp(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqstca(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqstec(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqstrm(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* tqstxp(PyObject* module, PyObject* args, PyObject* kwargs);

extern const char tqsttp_doc[];
extern const char tqstca_doc[];
extern const char tqstec_doc[];
extern const char tqstrm_doc[];
extern const char tqstxp_doc[];

}  // namespace qv::basic
