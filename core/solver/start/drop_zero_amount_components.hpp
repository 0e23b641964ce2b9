// Removes, or restores, the constituents of system components whose total amount is zero.
#pragma once

namespace qv {

// kDropZeroComponents drops every qualifying zero-amount row and excludes its constituents;
// kFindZeroComponent only looks for one: when found, every code above kConstituentExcluded
// becomes kConstituentCandidate again and CalculationControl::phase_count_limit is set to -1.
inline constexpr int kDropZeroComponents = 1;
inline constexpr int kFindZeroComponent = 2;
void drop_zero_amount_components(int mode);

}  // namespace qv
