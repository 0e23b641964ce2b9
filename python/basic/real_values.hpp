// Real numbers at the module's boundary: the `double` parameters and their "%f" form in the call log.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace qv::basic {

// A `double` parameter: a float, an int, or any object with __float__ or __index__; texts are
// refused with TypeError, as float() would not refuse them.
int to_double(PyObject* object, double* out);

// The text Python's "%f" gives for `value`: fixed notation with six decimals. New str.
PyObject* fixed_six(double value);

}  // namespace qv::basic
