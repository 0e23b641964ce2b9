// Candidate miscibility-gap copies that coincide with a present copy lose their driving force.
#pragma once

namespace qv {

// For the phases at positions first..last of AssemblageState::phase_list: a disordered
// order/disorder phase, or a copy whose composition equals a present copy within 5e-5, gets
// driving force 0 (the latter takes over the present copy's fractions and its constituents' driving forces).
void seed_miscibility_gap_copies(int first, int last);

}  // namespace qv
