// Activities from their logarithms, as the final state and the reported results hold them.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The activity of ln activity l: -kLnHuge marks none (0), and beyond the double range it stands
// at kHuge or kSmallestKept.
[[nodiscard]] double activity_from_ln(double l);

// The activities of every phase group's listed constituents from `ln_activity`; the pair and
// quadruplet slots after them have none of their own (0).
void form_activities(const OneBased<double, kMaxSlots>& ln_activity, OneBased<double, kMaxSlots>& activity);

}  // namespace qv
