// Ternary designations: their reader and the lookup of a species triple among them.
#pragma once

#include <cstdint>

namespace qv {

struct ExcessParameterData;

// Reads designation_count(p) designations of phase p; on failure sets designation_count(p) to 0.
void read_ternary_designations(int p, std::int32_t unit);

// What a search of the designations found.
struct DesignationMatch {
    int index = 0;   // the designation; one past the phase's last when none matches
    int result = 0;  // 0 none, else 1 when members 1 + 2 equal the first two of the triple,
                     // 2 when members 1 + 3 do, else 3
};

// Searches the designations of phase p, in order, for the first whose members include the
// triple (i, j, k).
[[nodiscard]] DesignationMatch find_ternary_designation(const ExcessParameterData& data, int p, int i, int j, int k);
[[nodiscard]] DesignationMatch find_ternary_designation(int p, int i, int j, int k);  // of the loaded system

}  // namespace qv
