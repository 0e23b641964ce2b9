// Term loop of the two-sublattice ionic liquid (" SUBI ").
#pragma once

namespace qv {

struct ModelRecords;

// Adds the terms of phase p's parameters to SolutionModelState::excess_site_derivative and
// ExcessModelWork::phase_excess, including the derivatives through the site number Q; the
// caller clears them first and distributes afterwards.
void run_ionic_liquid_loop(const ModelRecords& rec, int p);

// True when ionic liquid p has a vacancy and no other anion-sublattice fraction above 0: a liquid
// of cations alone, whose formula unit holds one cation (Q = 1) whatever their charges.
[[nodiscard]] bool holds_cations_only(const ModelRecords& rec, int p);

}  // namespace qv
