// The common frame of the exported routines: routine name, calling order, option keywords.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

enum class StateNeed {
    initialised,  // error 101 before TQINI
    data_read,    // also error 104 until a data-file has been read
};

// What a routine does to the properties a caller's plain calculation leaves to their first need.
// Forming them reads records that data changes, streams and evaluations overwrite, and forms
// values other routines read (site fractions, the result table), so every routine forms them on
// entry unless it declares `keep`.
enum class OwedProperties {
    form,  // the default: they are formed on entry
    // Reads none of them and changes nothing forming them reads or leaves: conditions (forming
    // takes the calculation's own), calculations (which replace them or form them at once), TQGETR
    // (which forms them for the options that need them), queries of names, indices and counts.
    keep,
};

// Records `name` as the current routine and tests the state word. On refusal reports 101 or
// 104 into *info and returns false; otherwise sets *info to 0 and forms owed properties unless
// `owed` is `keep`.
[[nodiscard]] bool enter_routine(std::string_view name, StateNeed need, std::int32_t* info,
                                 OwedProperties owed = OwedProperties::form);

// Whether a value that is to be stored in the data is a number; else error 1027, and the caller
// changes nothing.
[[nodiscard]] bool accept_finite(double value, std::int32_t* info);

// Matches an option text against keyword table `table`; returns its one-based position, or 0
// after reporting error 201 into *info.
[[nodiscard]] int match_option(int table, const char* option, std::int64_t option_len,
                               std::int32_t* info);

}  // namespace qv
