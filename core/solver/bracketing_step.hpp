// The bracketing step shared by the target search and the phase map: keeps the bracket of a
// one-variable search and chooses the next trial value.
#pragma once

namespace qv {

inline constexpr double kFailedTrialValue = -1e6;  // the trial's equilibrium failed or the target cannot be formed

// Records the target-function value of the latest trial, TargetSearchState::stage_values(stage);
// stage 1 starts a new search.
void record_trial_in_bracket(int stage);

// Leaves the next TargetSearchState::trial_value and the code in CalculationControl: negative
// asks for another trial, 0 converged, 7, 11, 12 or 13 failed. Moves `stage` from 1 to 3.
void step_target_variable(int& stage);

// Saves the latest equilibrium, with target-function value v at TargetSearchState::trial_value,
// as the negative or the positive end of the bracket.
void save_bracket_end(bool negative, double v);

// Phases whose stability differs between the two bracket ends.
[[nodiscard]] int count_end_set_differences();

// A phase activity (ln) that crosses 1 continuously misses it at the ends of a bracket that met
// the width test by far less than this.
inline constexpr double kActivityJump = 1e-2;

// Whether the converged bracket holds no crossing: the positive end lies clearly above 0 and the
// negative end clearly below it, or could not form the phase at all (a model changing branch
// between them, a phase that a range limit keeps out on one side).
[[nodiscard]] bool bracket_jumps();

}  // namespace qv
