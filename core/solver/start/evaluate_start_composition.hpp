// Start composition of a mixture phase that the start basis fills only in part.
#pragma once

namespace qv {

// Iterates the constituent amounts of phase p towards the composition of largest stability in
// the field of the start potentials, from its present constituents and its zero-amount start
// candidates. Leaves trial amounts, mole fractions and the phase activity; the driving force
// stays as it is. The participation flags go to MinimiserWork::removal_excluded by constituent.
void evaluate_start_composition(int p);

}  // namespace qv
