// Preparation of the current phase assemblage for the inner iterations of the minimiser.
#pragma once

namespace qv {

// Restores the constituent codes, checks that the assemblage can supply every component, takes
// unsupplied zero-amount components out of the step, finds the determined rows and the phase
// limit, re-expresses undetermined rows in a new basis, sorts the inactive mixture phases into
// candidate groups and puts the start amounts between the amount floor and the bounds.
// False on any failure: the caller abandons the assemblage.
enum class StepStart {
    fresh,      // a fresh or restarted minimisation: start amounts are cut to their bounds
    continued,  // continued, or after an addition, a basis exchange or a restore
};
[[nodiscard]] bool solve_minimisation_step(StepStart start);

}  // namespace qv
