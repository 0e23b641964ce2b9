// Whether the incoming amounts can be held by the phases within their composition ranges.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Whether the incoming amounts of the system components, `total`, are a combination, with non-negative amounts, of the entered
// constituents, a defect phase (" BDEF") counted only over its range (its compositions with
// |c (x_B - x0)| at most 1, the ends of which span it). Outside its range a defect phase carries
// a large value that stands for its absence, so amounts it alone would have to hold there
// have no equilibrium.
[[nodiscard]] bool amounts_fit_composition_ranges(const OneBased<double, kMaxComponents>& total);

// Whether every such combination misses `total` by far: the first phase of the simplex method
// leaves more than `share` of the size of `total` (the sum of its magnitudes) unheld. Amounts
// that far off have no equilibrium, nor has any state the minimiser's balance tolerance admits.
[[nodiscard]] bool amounts_far_beyond_composition_ranges(const OneBased<double, kMaxComponents>& total, double share);

// Whether the incoming amounts `total` leave constituent j no room: less a little of j (1e-9
// of their size, along j's composition) they are no non-negative combination of the entered
// constituents, j among them. On such a face every state holds j only as the minimiser's trace.
[[nodiscard]] bool amounts_leave_no_room_for(int j, const OneBased<double, kMaxComponents>& total);

// Whether a defect phase is present at a composition outside its range (its pure ends
// included), where its energy is that large value rather than a state of the phase.
[[nodiscard]] bool defect_phase_beyond_its_range();

// Whether the system has a defect phase.
[[nodiscard]] bool has_defect_phase();
// Whether a defect phase is present in the minimiser's state.
[[nodiscard]] bool defect_phase_present();

}  // namespace qv
