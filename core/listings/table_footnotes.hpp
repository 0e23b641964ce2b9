// Footnotes of the result table: the markers behind constituent names and their explanations.
#pragma once

#include <cstdint>

namespace qv {

// Mode 0: clear the counters and set the extrapolation markers; mode > 0: count the markers of
// the constituent of that slot, just listed; mode < 0: write the footnotes on `unit`.
void write_table_footnotes(std::int32_t mode, std::int32_t unit);

}  // namespace qv
