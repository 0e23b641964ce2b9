// Ternary designations: their reader and the lookup of a species triple among them.
#pragma once

#include <cstdint>

namespace qv {

// Reads designation_count(p) designations of phase p; on failure sets designation_count(p) to 0.
void read_ternary_designations(int p, std::int32_t unit);

// Searches the designations of phase p, in order, for the first whose members include
// SubqModelData::triple_first, triple_second and triple_third. Leaves designation_index (one
// past the phase's last after a failed search) and designation_result: 0 when none matches,
// else 1 when members 1 + 2 equal the first two of the triple, 2 when members 1 + 3 do, else 3.
void find_ternary_designation(int p);

}  // namespace qv
