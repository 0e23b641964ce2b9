// Potentials of the component rows that the active assemblage leaves open, from pure-phase limits.
#pragma once

namespace qv {

// Moves each open component row (first_free_row..row_count) from its proposed potential onto
// the most restrictive stability limit of the inactive pure condensed phases, one row at a
// time, pinning the species that set it; rows left undetermined become absent (1e-75).
void set_potential_limits();

}  // namespace qv
