// Removes, or restores, the constituents of system components whose total amount is zero.
#pragma once

namespace qv {

// Mode 1 drops every qualifying zero-amount row and excludes its constituents (code 1);
// mode 2 only looks for one: when found, every code above 1 becomes 7 again and
// CalculationControl::phase_count_limit is set to -1.
void drop_zero_amount_components(int mode);

}  // namespace qv
