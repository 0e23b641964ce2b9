// Preparation of the current phase assemblage for the inner iterations of the minimiser.
#pragma once

namespace qv {

// Restores the constituent codes, checks that the assemblage can supply every component, takes
// unsupplied zero-amount components out of the step, finds the determined rows and the phase
// limit, re-expresses undetermined rows in a new basis, sorts the inactive mixture phases into
// candidate groups and puts the start amounts between the amount floor and the bounds.
// step_mode 0: fresh or restarted minimisation; 1: continued, or after an addition, a basis
// exchange or a restore. False on any failure: the caller abandons the assemblage.
[[nodiscard]] bool solve_minimisation_step(int step_mode);

}  // namespace qv
