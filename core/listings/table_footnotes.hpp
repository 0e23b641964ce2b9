// Footnotes of the result table: the markers behind constituent names and their explanations.
#pragma once

#include <cstdint>

namespace qv {

// Modes of write_table_footnotes; a positive mode is the slot of the constituent just listed,
// whose markers it counts.
inline constexpr std::int32_t kFootnotesReset = 0;   // clear the counters, set the extrapolation markers
inline constexpr std::int32_t kFootnotesWrite = -1;  // any negative mode: write the footnotes on `unit`

void write_table_footnotes(std::int32_t mode, std::int32_t unit);

}  // namespace qv
