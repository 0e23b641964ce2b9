// An absent quadruplet phase's quadruplets in the product form of its site fractions, kept with
// the final state: its reported pairs are formed from them, and the next solve starts the
// phase's driving force there.
#pragma once

namespace qv {

// Forms them from the minimiser's state as it ends (FinalState), for each absent quadruplet phase
// with a positive activity: called where a result step of that state follows.
void keep_absent_quadruplet_starts();

// Hands the kept starts to the minimiser's trial amounts, once.
void take_absent_quadruplet_starts();

}  // namespace qv
