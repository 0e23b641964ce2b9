// Term loop of the compound-energy (sublattice) models, with the component terms of SUBS/SUBE.
#pragma once

namespace qv {

// General sublattice loop of phase p, the component terms of SUBS/SUBE phases included: adds to
// SolutionModelState::excess_site_derivative and ExcessModelWork::phase_excess. The caller
// clears the tables first and distributes afterwards.
void run_sublattice_loop(int p);

// Whether phase p carries the component terms of SUBS and SUBE phases.
[[nodiscard]] bool has_component_terms(int p);

}  // namespace qv
