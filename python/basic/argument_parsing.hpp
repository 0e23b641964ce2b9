// The argument layer of the basic module: binding a call to a signature and the typed conversions.
//
// Every converter returns 0 on success and -1 with the Python exception set, and names the
// argument where its message does. The messages are part of the module's interface.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

namespace qv::basic {

// The parameter names of one wrapper, in signature order; the first `required` have no default.
struct Signature {
    const char* function;     // the wrapper's name, for the messages
    const char* const* names;
    Py_ssize_t count;
    Py_ssize_t required;
};

// Binds positional and keyword arguments to the signature. out[i] receives a borrowed
// reference, or nullptr for an omitted parameter that has a default.
int bind_arguments(const Signature& signature, PyObject* args, PyObject* kwargs, PyObject** out);

// An `int` parameter: an int (bool included) or any object with __int__ (a float is truncated
// toward zero), in the 32-bit signed range.
int to_int32(PyObject* object, std::int32_t* out);

// A `str` parameter: exactly str (None included in the refusal) and without a NUL character.
int check_str(PyObject* object, const char* name);

// Refuses a str that holds a NUL character, which would cut the text short in the core.
int check_no_nul(PyObject* text, const char* name);

// The ASCII bytes of a str argument (checked by check_str before).
// Returns a new bytes object, or nullptr with the exception set.
PyObject* encode_ascii(PyObject* text);

// The bytes of an encoded text, for the core.
inline const char* text_data(PyObject* bytes) { return PyBytes_AS_STRING(bytes); }

// The length the core is given beside an encoded text: its bytes before the first NUL.
std::int64_t text_length(PyObject* bytes);

}  // namespace qv::basic
