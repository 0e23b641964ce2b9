// Turns the trial value of a search (ln P, ln V, T or ln x) back into its variable.
#pragma once

namespace qv {

// Sets the pressure, volume, temperature or amount parameter of CalculationControl from
// TargetSearchState::trial_value, by CalculationControl::target_variable; for the amount
// parameter also the current values of the varied conditions.
void apply_trial_value();

}  // namespace qv
