// Limits of a relative Newton step: clipped to [-down, up], narrowed on a sign change, widened
// while the steps keep their sign, up to a cap.
#pragma once

#include <algorithm>

namespace qv {

struct BoundedRelativeStep {
    double cap = 1.0;
    double up = 1.0;
    double down = 0.5;      // cap / (cap + 1)
    double previous = 0.0;  // last clipped step; 0 before the first
    int state = 0;

    explicit BoundedRelativeStep(double step_cap = 1.0)
        : cap(step_cap), up(step_cap), down(step_cap / (step_cap + 1.0)) {}

    // The raw step clipped to the limits, which are then adjusted for the next step.
    double next(double raw)
    {
        const double step = std::min(up, std::max(-down, raw));
        if (previous == 0.0) {
            state = 0;
        } else if (previous * step <= 0.0) {
            up *= (state == 3) ? 0.525 : 0.5;
            down = up / (up + 1.0);
            state = 6;
        } else if (state == 1 || state == 3) {
            if (up < cap) {
                up *= (state == 3) ? 2.2 : 2.0;
                down = up / (up + 1.0);
                state += 2;
            } else {
                state += 1;
                down = cap / (cap + 1.0);
                up = cap;
            }
        } else if (state == 2) {
            state = 4;
        } else {
            if (up > cap) down = cap / (cap + 1.0);
            up = std::min(up, cap);
            state = 1;
        }
        previous = step;
        return step;
    }
};

}  // namespace qv
