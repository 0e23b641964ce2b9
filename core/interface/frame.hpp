// The common frame of the exported routines: routine name, calling order, option keywords.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

enum class StateNeed {
    initialised,  // error 101 before TQINI
    data_read,    // also error 104 until a data-file has been read
};

// Records `name` as the current routine and tests the state word. On refusal reports 101 or
// 104 into *info and returns false; otherwise sets *info to 0.
[[nodiscard]] bool enter_routine(std::string_view name, StateNeed need, std::int32_t* info);

// Whether a value that is to be stored in the data is a number; else error 1027, and the caller
// changes nothing.
[[nodiscard]] bool accept_finite(double value, std::int32_t* info);

// Matches an option text against keyword table `table`; returns its one-based position, or 0
// after reporting error 201 into *info.
[[nodiscard]] int match_option(int table, const char* option, std::int64_t option_len,
                               std::int32_t* info);

}  // namespace qv
