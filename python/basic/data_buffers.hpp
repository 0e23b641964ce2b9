// Buffers of the thermodynamic-data wrappers, sized from the core's capacities, and the check of
// every count the core returns before it is used.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <cstdint>

#include "../../core/platform/capacities.hpp"

namespace qv::basic {

// The longest answer of TQGDAT and TQGFCT: four Cp coefficients and a pair per extra term; the
// volume record (11) and the aqueous values (7) are shorter.
inline constexpr int kDataValues =
    std::max({4 + 2 * kMaxExtraTerms, kExtraVolumeValues, kAqueousModelValues});

// The terms of one function sum, each named in a field of this width.
inline constexpr int kSumTerms = kMaxFunctionReferences;
inline constexpr int kFunctionNameField = kFunctionNameWidth;

// A count the core wrote: 0 or less means none; more than `capacity` cannot have come from the
// core, whose answers fit the capacities, and is refused rather than read past the buffer.
inline int checked_count(const char* function, std::int32_t count, int capacity, std::int32_t* out)
{
    if (count > capacity) {
        PyErr_Format(PyExc_RuntimeError, "%s: the core reported %d values, more than the %d it can give",
                     function, static_cast<int>(count), capacity);
        return -1;
    }
    *out = count < 0 ? 0 : count;
    return 0;
}

// A list of the first `count` floats of `values`; new reference.
PyObject* float_values(const double* values, std::int32_t count);

// The str() of each item of `list` joined by ", "; new reference.
PyObject* joined_items(PyObject* list);

}  // namespace qv::basic
