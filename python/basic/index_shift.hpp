// The shift of a zero-based Python index to the core's one-based one.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <limits>

#include "argument_parsing.hpp"

namespace qv::basic {

// An index parameter: an `int` parameter whose one-based successor also fits 32 bits. The largest
// int has none; wrapped to the most negative int it would reach the core as "every item", which
// the core answers with a whole list where the caller gave room for one value.
inline int to_index(PyObject* object, std::int32_t* out)
{
    if (to_int32(object, out) < 0) return -1;
    if (*out == std::numeric_limits<std::int32_t>::max()) {
        PyErr_SetString(PyExc_OverflowError, "index too large: its one-based value does not fit an int");
        return -1;
    }
    return 0;
}

// -1 becomes 0 (the phase itself, the whole system or no item), -2 becomes -1 (all items). The
// index comes through to_index, so it has a successor.
inline std::int32_t one_based(std::int32_t index) { return index + 1; }

}  // namespace qv::basic
