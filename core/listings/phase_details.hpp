// Details written under a listed mixture phase of the result table.
#pragma once

#include <cstdint>

namespace qv {

// Pair or quadruplet fractions, site fractions, composition in system components and the
// magnetic data of mixture phase p, on `unit`.
void write_phase_details(std::int32_t p, std::int32_t unit);

}  // namespace qv
