// Marks a range of constituents as taking part (code 5) or kept out (code 3) for this calculation.
#pragma once

namespace qv {

// first..last: a mixture phase, the pure condensed group, or one constituent.
void mark_group_constituents(int first, int last);

}  // namespace qv
