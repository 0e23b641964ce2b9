// Damping of the fixed-point iterations of trial amounts (driving forces, composition refresh).
#pragma once

#include <algorithm>

namespace qv::solver {

// Damping modes: how the limits moved after the last pass. The same rule steps the trials of an
// assemblage change and the relaxation of listed phases.
inline constexpr int kDampingReset = 0;      // no change tracked before
inline constexpr int kDampingSteady = 1;     // limits kept
inline constexpr int kDampingCappedEarly = 2;  // reached the cap from steady limits
inline constexpr int kDampingDoubled = 3;    // the increase limit doubled
inline constexpr int kDampingCapped = 4;
inline constexpr int kDampingGrown = 5;      // doubled, then grown by 2.2
inline constexpr int kDampingReversed = 6;   // the change turned: the limits halved

struct TrialDamping {
    double v = 0.5;        // largest relative increase of a trial amount in one pass
    double c = 1.0 / 3.0;  // largest relative decrease, v / (v + 1)
    int mode = kDampingReset;
};

// Update after a pass that did not converge: r is the tracked relative change, r_prev the
// change the tracked constituent had in the pass before; v_cap bounds v.
inline void update_trial_damping(TrialDamping& d, double r, double r_prev, double v_cap)
{
    const double c_cap = v_cap / (v_cap + 1.0);
    if (r_prev == 0.0) {
        d.mode = kDampingReset;
    } else if (r_prev * r <= 0.0) {
        d.v *= d.mode == kDampingDoubled ? 0.525 : 0.5;
        d.c = d.v / (d.v + 1.0);
        d.mode = kDampingReversed;
    } else if (d.mode == kDampingSteady || d.mode == kDampingDoubled) {
        if (d.v >= v_cap) {
            d.v = v_cap;
            d.c = c_cap;
            d.mode = d.mode == kDampingSteady ? kDampingCappedEarly : kDampingCapped;
        } else {
            d.v *= d.mode == kDampingDoubled ? 2.2 : 2.0;
            d.c = d.v / (d.v + 1.0);
            d.mode = d.mode == kDampingSteady ? kDampingDoubled : kDampingGrown;
        }
    } else if (d.mode == kDampingCappedEarly) {
        d.mode = kDampingCapped;
    } else {
        if (d.v > v_cap) d.c = c_cap;
        d.v = std::min(d.v, v_cap);
        d.mode = kDampingSteady;
    }
}

}  // namespace qv::solver
