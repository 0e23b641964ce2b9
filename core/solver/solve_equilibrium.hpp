// One equilibrium at fixed temperature, pressure (or volume) and conditions.
#pragma once

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"

namespace qv {

// start_mode kStartFresh or kStartContinue (from the previous assemblage and amounts). Converts
// the conditions into component rows, minimises and, unless a target search runs, derives the
// results. The outcome is CalculationControl::calculation_code (kCalcInconsistentInput set here).
void solve_equilibrium(StartMode start_mode);

// The component rows and their values from the conditions: on a fresh start the rows of the
// system components, brought into the basis of the potential conditions; false (code set) when
// the potential conditions are inconsistent.
[[nodiscard]] bool set_up_rows(StartMode start_mode);

// The Gibbs energy of the state just solved, in RT: the free rows' totals times their potentials
// (less the conditioned potentials' share, whatever basis the minimisation ended in).
// Two states of one set of conditions compare by it before any result step.
[[nodiscard]] double solved_state_energy();

// How far below a state's Gibbs energy another state of the same conditions must lie (RT per
// mole of incoming amounts, at least one mole) to be a lower state.
inline constexpr double kLowerStateMargin = 1e-5;
[[nodiscard]] double lower_state_margin();

// A trial of a property, activity, fraction or formation target searched in temperature, or of a
// formation target searched in an amount, at a given volume: its value is that of the plain
// given-volume equilibrium at the trial's value.
[[nodiscard]] bool given_volume_target_trial();

// An end or a trial of a map over the temperature, the volume or the amounts at a given volume:
// each record is the plain given-volume equilibrium at its value.
[[nodiscard]] bool given_volume_map_trial();

// Whether the amounts the minimiser left hold the incoming amounts in its free rows.
[[nodiscard]] bool free_rows_balanced();

}  // namespace qv
