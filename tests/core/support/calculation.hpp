// Calls of the exported routines as the calculation tests make them: each returns INFO, or the
// value with its INFO expected to be 0, so that every test states its own expectation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile.hpp"
#include "quorvin/tq.h"

namespace qv::testing {

inline std::int32_t set_condition(const std::string& option, std::int32_t indexp, std::int32_t indexc, double value)
{
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, &value, &number, &info);
    return info;
}

// The incoming amounts of the system components 1, 2, ... in order.
inline void set_incoming_amounts(const std::vector<double>& amounts)
{
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), amounts[k]), 0);
    }
}

// A data-file and the conditions of one calculation: temperature, pressure and incoming amounts
// of the system components.
struct FileState {
    const char* label;
    const char* file;
    double t;  // K
    double p;  // bar
    std::vector<double> amounts;
};

// A fresh core with the state's file read and its conditions set.
inline void load_state(const FileState& s)
{
    start_clean();
    ASSERT_EQ(read_ascii(s.file), 0) << s.file;
    ASSERT_EQ(set_condition("T", 0, 0, s.t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, s.p), 0);
    set_incoming_amounts(s.amounts);
}

// TQCE, or TQCEN when `from_previous`.
inline std::int32_t calculate(bool from_previous = false)
{
    const std::int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    std::int32_t info = 0;
    if (from_previous) {
        TQCEN(" ", 1, &zero, &zero, vals, &info);
    } else {
        TQCE(" ", 1, &zero, &zero, vals, &info);
    }
    return info;
}

inline double result(const std::string& option, std::int32_t indexp = 0, std::int32_t indexc = 0)
{
    double v = 0.0;
    std::int32_t info = 0;
    TQGETR(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, &v, &info);
    EXPECT_EQ(info, 0) << option << " " << indexp << " " << indexc;
    return v;
}

inline std::int32_t phase_index(const std::string& name)
{
    std::int32_t p = 0;
    std::int32_t info = 0;
    TQINP(name.data(), static_cast<std::int64_t>(name.size()), &p, &info);
    EXPECT_EQ(info, 0) << name;
    return p;
}

inline std::int32_t constituent_index(std::int32_t p, const std::string& name)
{
    std::int32_t c = 0;
    std::int32_t info = 0;
    TQINPC(name.data(), static_cast<std::int64_t>(name.size()), &p, &c, &info);
    EXPECT_EQ(info, 0) << name;
    return c;
}

inline std::int32_t phase_count()
{
    std::int32_t n = 0;
    std::int32_t info = 0;
    TQNOP(&n, &info);
    return n;
}

inline std::int32_t constituent_count(std::int32_t p)
{
    std::int32_t n = 0;
    std::int32_t info = 0;
    TQNOPC(&p, &n, &info);
    return n;
}

// The amounts of the system components in one mole of constituent c of phase p.
inline std::vector<double> constituent_stoichiometry(std::int32_t p, std::int32_t c, std::size_t components)
{
    double s[8] = {};
    double mass = 0.0;
    std::int32_t info = 0;
    TQSTPC(&p, &c, s, &mass, &info);
    return std::vector<double>(s, s + components);
}

inline std::int32_t component_count()
{
    std::int32_t n = 0;
    std::int32_t info = 0;
    TQNOSC(&n, &info);
    return n;
}

inline std::int32_t change_unit(const std::string& quantity, const std::string& unit)
{
    std::int32_t info = 0;
    TQCSU(quantity.data(), static_cast<std::int64_t>(quantity.size()), unit.data(),
          static_cast<std::int64_t>(unit.size()), &info);
    return info;
}

// One call of TQMAP: its INFO and the continuation flag ICONT.
struct MapStep {
    std::int32_t info = 0;
    std::int32_t icont = 0;
};

inline MapStep map_step(const std::string& option, double start = 0.0, double end = 0.0, std::int32_t indexp = 0,
                        std::int32_t indexc = 0)
{
    const double vals[2] = {start, end};
    MapStep step;
    TQMAP(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, vals, &step.icont, &step.info);
    return step;
}

// A fresh core with `file` (a test data-file) read.
inline void load(const std::string& file)
{
    start_clean();
    ASSERT_EQ(read_ascii(file), 0) << file;
}

}  // namespace qv::testing
