// Puts the miscibility-gap copies of a phase into a fixed order after the iterations.
#pragma once

namespace qv {

// p: a mixture phase with copies. A lower-numbered copy ends up with the larger amount (or,
// between empty copies at the same phase value, the larger first fraction).
void order_copies_by_amount(int p);

}  // namespace qv
