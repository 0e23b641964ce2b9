// Footnotes of the result table: the markers behind constituent names and their explanations.
#pragma once

#include <cstdint>

namespace qv {

// Clears the counters and sets the extrapolation markers: the start of a table.
void reset_table_footnotes();

// Counts the markers of the constituent in slot j, just listed (a slot outside the species is
// not counted).
void count_table_footnotes(std::int32_t j);

// Writes the footnotes the counted markers call for on `unit`.
void write_table_footnotes(std::int32_t unit);

}  // namespace qv
