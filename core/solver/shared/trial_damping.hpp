// Damping of the fixed-point iterations of trial amounts (driving forces, composition refresh).
#pragma once

#include <algorithm>

namespace qv::solver {

// How the damping limits moved after the last pass. The same rule steps the trials of an
// assemblage change and the relaxation of listed phases.
enum class DampingState {
    reset,         // no change tracked before
    steady,        // limits kept
    capped_early,  // reached the cap from steady limits
    doubled,       // the increase limit doubled
    capped,
    grown,     // doubled, then grown by 2.2
    reversed,  // the change turned: the limits halved
};

struct TrialDamping {
    double v = 0.5;        // largest relative increase of a trial amount in one pass
    double c = 1.0 / 3.0;  // largest relative decrease, v / (v + 1)
    DampingState mode = DampingState::reset;
};

// Update after a pass that did not converge: r is the tracked relative change, r_prev the
// change the tracked constituent had in the pass before; v_cap bounds v.
inline void update_trial_damping(TrialDamping& d, double r, double r_prev, double v_cap)
{
    const double c_cap = v_cap / (v_cap + 1.0);
    if (r_prev == 0.0) {
        d.mode = DampingState::reset;
    } else if (r_prev * r <= 0.0) {
        d.v *= d.mode == DampingState::doubled ? 0.525 : 0.5;
        d.c = d.v / (d.v + 1.0);
        d.mode = DampingState::reversed;
    } else if (d.mode == DampingState::steady || d.mode == DampingState::doubled) {
        if (d.v >= v_cap) {
            d.v = v_cap;
            d.c = c_cap;
            d.mode = d.mode == DampingState::steady ? DampingState::capped_early : DampingState::capped;
        } else {
            d.v *= d.mode == DampingState::doubled ? 2.2 : 2.0;
            d.c = d.v / (d.v + 1.0);
            d.mode = d.mode == DampingState::steady ? DampingState::doubled : DampingState::grown;
        }
    } else if (d.mode == DampingState::capped_early) {
        d.mode = DampingState::capped;
    } else {
        if (d.v > v_cap) d.c = c_cap;
        d.v = std::min(d.v, v_cap);
        d.mode = DampingState::steady;
    }
}

}  // namespace qv::solver
