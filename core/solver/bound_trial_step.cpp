// Step bound and tracking rule for one constituent during a phase trial.
#include "solver/bound_trial_step.hpp"

#include <algorithm>
#include <cmath>

#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"

namespace qv {

void bound_trial_step(int j, double a, double b)
{
    auto& w = iteration_work;
    const double d = iteration_work.amount_change[j];
    const double c = w.trial_last_change;
    const double g = w.best_gain;
    if (d > 0.0) {
        if (c != 0.0 && d > 1.0) w.cycle_detected = 1;
        w.trial_step = std::min(w.trial_step, b / d);
        if (d < std::fabs(g)) return;
    } else {
        // An unchanged amount sets no bound (the bound -a/d would divide by zero).
        if (d < 0.0) w.trial_step = std::min(w.trial_step, -a / d);
        if (std::fabs(d) < std::fabs(g)) return;
    }
    if (c == 0.0) return;
    if (d == g && g * c < 0.0) return;
    w.phase_to_add = j;
    w.best_gain = d;
    w.trial_tracked_change = c;
}

}  // namespace qv
