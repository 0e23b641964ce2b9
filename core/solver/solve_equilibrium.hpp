// One equilibrium at fixed temperature, pressure (or volume) and conditions.
#pragma once

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"

namespace qv {

// start_mode kStartFresh or kStartContinue (from the previous assemblage and amounts). Converts
// the conditions into component rows, minimises and, unless a target search runs, derives the
// results. The outcome is CalculationControl::calculation_code (3 set here).
void solve_equilibrium(StartMode start_mode);

// The component rows and their values from the conditions: on a fresh start the rows of the
// system components, brought into the basis of the potential conditions; false (code set) when
// the potential conditions are inconsistent.
[[nodiscard]] bool set_up_rows(StartMode start_mode);

// Amount v of an incoming-amount condition on slot `slot` in the minimiser's units.
[[nodiscard]] double internal_amount(int slot, double v);

// Incoming amount of every system component in the minimiser's units, without the face offset.
void component_totals(OneBased<double, kMaxComponents>& total);

// The component rows of a fresh start: the system components, or, where one of them has a
// negative incoming amount (components changed to compounds), the basis of species whose
// combination with non-negative amounts gives the incoming amounts.
void load_basis_rows();

// Row k's total from the amount conditions in the minimiser's units (internal_amount of the values
// given, which the minimiser's completion does not change), with the cancellation cut 1e13 after
// every term.
[[nodiscard]] double condition_row_total(int k);

}  // namespace qv
