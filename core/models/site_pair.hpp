// Term loop of the site-constrained quasichemical liquid (" QUSL").
#pragma once

namespace qv {

// Leaves the partial excess values of phase p's model constituents in
// EquilibriumResults::species_potential, parameter by parameter.
void run_site_pair_loop(int p);

}  // namespace qv
