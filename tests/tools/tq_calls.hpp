// The TQ calls the command-line tools share: a value read, a condition set, a calculation.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "quorvin/tq.h"

namespace qv::tools {

// One value of the last calculation (the first, where the option reads a list); NaN where the
// core refuses it. The buffer holds a list of any length the tools ask for.
inline double get(const char* option, std::int32_t p = 0, std::int32_t c = 0)
{
    double v[64] = {};
    std::int32_t info = 0;
    TQGETR(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, v, &info);
    return info == 0 ? v[0] : std::nan("");
}

inline void set(const char* option, std::int32_t c, double v)
{
    std::int32_t p = 0;
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, &v, &number, &info);
}

// T, P and the amounts of the components in their order.
inline void set_conditions(double t, double p, const std::vector<double>& b)
{
    set("T", 0, t);
    set("P", 0, p);
    for (std::size_t k = 0; k < b.size(); ++k) set("IA", static_cast<std::int32_t>(k + 1), b[k]);
}

// A fresh calculation, or one continued from the last.
inline std::int32_t calculate(bool from_previous)
{
    const double vals[2] = {0.0, 0.0};
    std::int32_t zero = 0;
    std::int32_t info = 0;
    if (from_previous) {
        TQCEN(" ", 1, &zero, &zero, vals, &info);
    } else {
        TQCE(" ", 1, &zero, &zero, vals, &info);
    }
    return info;
}

}  // namespace qv::tools
