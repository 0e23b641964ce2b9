// Removes, or restores, the constituents of system components whose total amount is zero.
#pragma once

namespace qv {

// ZeroComponents::drop_all drops every qualifying zero-amount row and excludes its constituents;
// ZeroComponents::find_one only looks for one: when found, every constituent not excluded becomes
// a candidate again and CalculationControl::phase_count_limit is set to -1.
enum class ZeroComponents { drop_all, find_one };
void drop_zero_amount_components(ZeroComponents mode);

}  // namespace qv
