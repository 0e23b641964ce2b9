// Damping of the fixed-point iterations of trial amounts (driving forces, composition refresh).
#pragma once

#include <algorithm>

namespace qv::solver {

struct TrialDamping {
    double v = 0.5;        // largest relative increase of a trial amount in one pass
    double c = 1.0 / 3.0;  // largest relative decrease, v / (v + 1)
    int mode = 0;          // 0..6
};

// Update after a pass that did not converge: r is the tracked relative change, r_prev the
// change the tracked constituent had in the pass before; v_cap bounds v.
inline void update_trial_damping(TrialDamping& d, double r, double r_prev, double v_cap)
{
    const double c_cap = v_cap / (v_cap + 1.0);
    if (r_prev == 0.0) {
        d.mode = 0;
    } else if (r_prev * r <= 0.0) {
        d.v *= d.mode == 3 ? 0.525 : 0.5;
        d.c = d.v / (d.v + 1.0);
        d.mode = 6;
    } else if (d.mode == 1 || d.mode == 3) {
        if (d.v >= v_cap) {
            d.v = v_cap;
            d.c = c_cap;
            d.mode += 1;
        } else {
            d.v *= d.mode == 3 ? 2.2 : 2.0;
            d.c = d.v / (d.v + 1.0);
            d.mode += 2;
        }
    } else if (d.mode == 2) {
        d.mode = 4;
    } else {
        if (d.v > v_cap) d.c = c_cap;
        d.v = std::min(d.v, v_cap);
        d.mode = 1;
    }
}

}  // namespace qv::solver
