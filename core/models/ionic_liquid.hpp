// Term loop of the two-sublattice ionic liquid (" SUBI ").
#pragma once

namespace qv {

// Adds the terms of phase p's parameters to SolutionModelState::excess_site_derivative and
// ExcessModelWork::phase_excess, including the derivatives through the site number Q; the
// caller clears them first and distributes afterwards.
void run_ionic_liquid_loop(int p);

}  // namespace qv
