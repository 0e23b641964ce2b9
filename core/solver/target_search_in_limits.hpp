// The target search: the value of one variable at which the target condition holds.
#pragma once

namespace qv {

// Varies CalculationControl::target_variable inside the target limits until the target of
// CalculationControl::target_kind holds; each trial is a full equilibrium. The outcome is
// CalculationControl::calculation_code: 0 with the variable at its target value and the results
// of that equilibrium, or a positive failure code with the variable back at its first trial.
void target_search_in_limits();

// The pressure at which the system fills the given volume CalculationControl::volume, when no
// gas phase formed at the pressure tried: a target search on the system volume over the
// pressure. The volume, the variable and the input mode are as before afterwards.
void search_constant_volume_pressure();

// TargetSearchState::stable_now and ::phase_value of every phase from the results of the
// latest equilibrium (mixture phases keep the value the minimiser left).
void record_stable_phases();

}  // namespace qv
