// Exchange of the complete state of two mixture phases (a copy and its parent, or two copies).
#pragma once

namespace qv {

// Exchanges activities, amounts, magnetic data, list entries, constituent values, row
// coefficients and site fractions of mixture phases a and b, which share one constituent layout.
void swap_phases(int a, int b);

}  // namespace qv
