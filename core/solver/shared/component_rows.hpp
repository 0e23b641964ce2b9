// The component rows' totals from the incoming-amount conditions, shared by the start, the
// iterations and the one-equilibrium driver.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Amount v of an incoming-amount condition on slot `slot` in the minimiser's units.
[[nodiscard]] double internal_amount(int slot, double v);

// Incoming amount of every system component in the minimiser's units, without the face offset.
void component_totals(OneBased<double, kMaxComponents>& total);

// Whether constituent j holds a component whose total in `total` is exactly 0.
[[nodiscard]] bool holds_component_at_zero(int j, const OneBased<double, kMaxComponents>& total);

// The component rows of a fresh start: the system components, or, where one of them has a
// negative incoming amount (components changed to compounds), the basis of species whose
// combination with non-negative amounts gives the incoming amounts.
void load_basis_rows();

// Row k's total from the amount conditions in the minimiser's units (internal_amount of the values
// given, which the minimiser's completion does not change), with the cancellation cut 1e13 after
// every term.
[[nodiscard]] double condition_row_total(int k);

// The exponent of the power of two that brings the largest of v[1..count] below 1 (0 where it is
// not finite): sums of the values scaled by it cannot overflow, and the scaling is exact.
[[nodiscard]] int scaling_exponent(const OneBased<double, kMaxComponents>& v, int count);

// Row r's amount in the amounts `n` of an equilibrium (the cancellation cut 1e13 after every
// term) and its total from the amount conditions now given.
void row_sums(int r, const OneBased<double, kMaxSlots>& n, double& held, double& incoming);

// Whether the amounts `n` hold every component row's incoming amount within `share` of the sum
// of the incoming amounts given.
[[nodiscard]] bool rows_keep_incoming_amounts(const OneBased<double, kMaxSlots>& n, double share);

}  // namespace qv
