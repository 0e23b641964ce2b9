// Reference values at 298.15 K and 1 bar of the constituents whose data refer to them.
#pragma once

namespace qv {

// Cp, H and S times 298.15 K (over RT) of each constituent of data types 73 to 96, taken from
// its standard-state partial properties at 298.15 K and 1 bar; a constituent whose evaluation is
// refused keeps 0. Leaves the evaluation point at 298.15 K and 1 bar and T, P and RT of the
// calculation as they were.
void set_reference_values();

}  // namespace qv
