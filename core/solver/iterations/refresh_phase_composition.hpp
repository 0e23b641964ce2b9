// Composition of an active mixture phase refreshed at the current component potentials.
#pragma once

namespace qv {

// Refreshes active mixture phase p at the potentials of the determined rows: the trial amounts
// of its constituents that take part but have no amount (code 7, amount 0) are iterated
// towards their equilibrium with the field, the others keep their mole fractions as trial
// amounts; the phase activity is the sum of the trial amounts.
void refresh_phase_composition(int p);

}  // namespace qv
