// Term loop of the compound-energy (sublattice) models, with the component terms of SUBS/SUBE.
#pragma once

namespace qv {

struct ModelRecords;

// General sublattice loop of phase p, the component terms of SUBS/SUBE phases included: adds to
// SolutionModelState::excess_site_derivative and ExcessModelWork::phase_excess. The caller
// clears the tables first and distributes afterwards.
void run_sublattice_loop(const ModelRecords& rec, int p);

// Whether phase p carries the component terms of SUBS and SUBE phases.
[[nodiscard]] bool has_component_terms(const ModelRecords& rec, int p);

}  // namespace qv
