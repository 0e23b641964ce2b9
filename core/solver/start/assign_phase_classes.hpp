// Phase classes of the mixture phases and the roles of the pure condensed constituents.
#pragma once

namespace qv {

// Class 0 no constituent may take part, 1 none with code 5 or more, 2 some may take part,
// 3 a start candidate carries a mass-balance component; sets the active flags and counts.
void assign_phase_classes();

}  // namespace qv
