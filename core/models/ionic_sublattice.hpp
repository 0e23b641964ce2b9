// Term loop of the two-sublattice ionic models on equivalent fractions (" SUBM", " SUBK ").
#pragma once

namespace qv {

struct ModelRecords;

// Adds the terms of phase p's parameters to SolutionModelState::excess_site_derivative and
// ExcessModelWork::phase_excess; the caller clears them first and distributes afterwards.
void run_ionic_sublattice_loop(const ModelRecords& rec, int p);

}  // namespace qv
