// Real numbers at the module's boundary: the `double` parameters and their "%f" form in the call log.
#include "real_values.hpp"

namespace qv::basic {

int to_double(PyObject* object, double* out)
{
    const double value = PyFloat_AsDouble(object);
    if (value == -1.0 && PyErr_Occurred()) return -1;
    *out = value;
    return 0;
}

PyObject* fixed_six(double value)
{
    char* text = PyOS_double_to_string(value, 'f', 6, 0, nullptr);
    if (text == nullptr) return nullptr;
    PyObject* result = PyUnicode_FromString(text);
    PyMem_Free(text);
    return result;
}

}  // namespace qv::basic
