// Binding a call to a wrapper's signature and converting int and str arguments, with the messages callers see.
#include "argument_parsing.hpp"

#include <climits>
#include <cstring>

#include "owned_ref.hpp"

namespace qv::basic {
namespace {

// Returns -1 in every case, so a caller can return its result directly. With count 4, required 1
// and no arguments, the message reads "takes at least 1 positional argument (0 given)"; five
// arguments give "at most 4".
int raise_count_error(const Signature& signature, bool exact, Py_ssize_t expected, Py_ssize_t given)
{
    const char* bound = exact ? "exactly" : (given < expected ? "at least" : "at most");
    PyErr_Format(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)",
                 signature.function, bound, expected, expected == 1 ? "" : "s", given);
    return -1;
}

// Position of the keyword in the signature, or -1 without an exception set, so the caller has to
// raise one.
Py_ssize_t parameter_index(const Signature& signature, PyObject* key)
{
    for (Py_ssize_t i = 0; i < signature.count; ++i) {
        if (PyUnicode_CompareWithASCIIString(key, signature.names[i]) == 0) return i;
    }
    return -1;
}

}  // namespace

// The caller provides room for signature.count entries in out. The references stay borrowed from
// args and kwargs, and after a failure out may be partly filled.
int bind_arguments(const Signature& signature, PyObject* args, PyObject* kwargs, PyObject** out)
{
    const bool exact = signature.required == signature.count;
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given > signature.count) return raise_count_error(signature, exact, signature.count, given);

    // Every slot is set before the keywords are read, because a null slot is what marks a
    // parameter as not yet given in the checks below.
    for (Py_ssize_t i = 0; i < signature.count; ++i) out[i] = i < given ? PyTuple_GET_ITEM(args, i) : nullptr;

    if (kwargs != nullptr) {
        PyObject* key = nullptr;    // borrowed
        PyObject* value = nullptr;  // borrowed
        Py_ssize_t position = 0;
        while (PyDict_Next(kwargs, &position, &key, &value)) {
            if (!PyUnicode_Check(key)) {
                PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", signature.function);
                return -1;
            }
            const Py_ssize_t i = parameter_index(signature, key);
            if (i < 0) {
                PyErr_Format(PyExc_TypeError, "%.200s() got an unexpected keyword argument '%U'",
                             signature.function, key);
                return -1;
            }
            // The slot is already filled when the same parameter came by position, so f(1, a=2)
            // with a as first parameter is refused here.
            if (out[i] != nullptr) {
                PyErr_Format(PyExc_TypeError, "%.200s() got multiple values for keyword argument '%U'",
                             signature.function, key);
                return -1;
            }
            out[i] = value;
        }
    }

    // The first gap is reported as the number given, whatever follows it: with two required
    // parameters and only the second passed by keyword, the message says 0 given.
    for (Py_ssize_t i = 0; i < signature.required; ++i) {
        if (out[i] == nullptr) return raise_count_error(signature, exact, signature.required, i);
    }
    return 0;
}

int to_int32(PyObject* object, std::int32_t* out)
{
    OwnedRef converted;
    PyObject* integer = object;  // borrowed
    if (!PyLong_Check(object)) {
        // Only __int__: PyNumber_Long would also parse texts, and "2" must be refused.
        PyNumberMethods* number = Py_TYPE(object)->tp_as_number;
        if (number == nullptr || number->nb_int == nullptr) {
            PyErr_SetString(PyExc_TypeError, "an integer is required");
            return -1;
        }
        // nb_int returns a new reference; converted holds it until the function returns, since
        // integer only borrows it.
        converted = OwnedRef(number->nb_int(object));
        if (!converted) return -1;
        if (!PyLong_Check(converted.get())) {
            PyErr_Format(PyExc_TypeError, "__int__ returned non-int (type %.200s)",
                         Py_TYPE(converted.get())->tp_name);
            return -1;
        }
        integer = converted.get();
    }
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(integer, &overflow);
    // -1 is also a valid value, so only a pending exception tells a failure from the number -1.
    if (value == -1 && PyErr_Occurred()) return -1;
    // Beyond 64 bits the call sets overflow and raises nothing, while 2147483648 fits in long long
    // and is caught by the range comparison.
    if (overflow != 0 || value < INT32_MIN || value > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "value too large to convert to int");
        return -1;
    }
    *out = static_cast<std::int32_t>(value);
    return 0;
}

int check_str(PyObject* object, const char* name)
{
    // The exact check refuses subclasses of str too.
    if (!PyUnicode_CheckExact(object)) {
        PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", name,
                     "str", Py_TYPE(object)->tp_name);
        return -1;
    }
    return check_no_nul(object, name);
}

int check_no_nul(PyObject* text, const char* name)
{
    // The core is given a length, but C callers stop at a NUL: the text after it would be lost.
    const Py_ssize_t at = PyUnicode_FindChar(text, 0, 0, PyUnicode_GET_LENGTH(text), 1);
    // -2 means the search itself failed with its exception set; -1 means no NUL was found.
    if (at == -2) return -1;
    if (at == -1) return 0;
    PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected str without NUL characters, "
                 "got str with a NUL at position %zd)", name, at);
    return -1;
}

// A character outside ASCII gives nullptr with UnicodeEncodeError set.
PyObject* encode_ascii(PyObject* text) { return PyUnicode_AsASCIIString(text); }

std::int64_t text_length(PyObject* bytes)
{
    const char* data = PyBytes_AS_STRING(bytes);
    // The search is bounded by the object's size: the four bytes A, B, NUL, C give 2, and bytes
    // without a NUL give their full size.
    const void* nul = std::memchr(data, '\0', static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
    return nul == nullptr ? PyBytes_GET_SIZE(bytes) : static_cast<const char*>(nul) - data;
}

}  // namespace qv::basic
