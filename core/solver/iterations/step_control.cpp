// Step control of the minimiser's inner iterations: the step length and the step weight.
#include "solver/iterations/step_control.hpp"

#include <algorithm>
#include <cmath>

namespace qv {

// Keeps the minimiser's steps bounded through a weight `w` and a target that `w` is steered
// towards. limit_step and settle_step shape the step length, next_target proposes a target without
// storing it, and adapt stores a candidate and moves `w`. review_progress watches for slow or
// cycling runs and halves the target when they persist. Both start methods must run before their
// counters and weights are used.
void StepControl::start_preparation()
{
    w = 0.125;
    target = 1024.0;
    lower_target = 0.125;
    damping = kUndamped;
}

void StepControl::start_inner_loop()
{
    slow_count = 1;
    cycle_count = 0;
    low_target_count = 0;
}

// For negative r the step keeps lambda * -r within w; for positive r it keeps lambda * r within w
// / (w + 1), which is below 1. With w = 0.125 and r = 0.5 the limit is about 0.222.
double StepControl::limit_step(double lambda, double r) const
{
    if (r <= 0.0) return std::min(lambda, w / (-r));
    const double shrink = w / (w + 1.0);
    return std::min(lambda, shrink / r);
}

double StepControl::settle_step(double lambda, int inner_iteration) const
{
    if (inner_iteration >= 1) {
        if (target != 0.125) {
            if (previous_step > 0.01 && lambda > 1e-9 && lambda < 0.01 * previous_step) lambda = 1e-9;
        } else if (lambda == 1.0 && previous_step < 0.5) {
            lambda = 0.5 * previous_step + 0.5;
        }
    }
    return lambda;
}

// A target equal to `lower_target` is held, which preserves a halving down to 0.125 or less.
// Otherwise 1024 falls to 8, then 2, then 1 while the assemblage is not a repeated one.
double StepControl::next_target(double lambda, bool repeated_assemblage) const
{
    if (!(lambda >= 0.125) || target == lower_target) return target;
    const bool at_bound = std::fabs(lambda - w / (w + 1.0)) < 1e-7;
    if (at_bound) return 1024.0;
    const double quarter = 0.25 * target;
    return (!repeated_assemblage || w > 1.0) ? std::clamp(quarter, 1.0, 8.0) : std::clamp(quarter, 0.125, 1.0);
}

void StepControl::adapt(double candidate, bool oscillation)
{
    if (oscillation) {
        w *= damping == 3 ? 0.525 : 0.5;
        damping = kDamped;
    } else if (damping == 1 || damping == 3) {
        // `damping` records the previous moves: from state 1 a larger candidate doubles `w`, and
        // from state 3 it multiplies it by 2.2, so 0.125 becomes 0.25 and then 0.55.
        if (candidate <= w) {
            w = candidate;
            damping += 1;
        } else {
            w *= damping == 3 ? 2.2 : 2.0;
            damping += 2;
        }
    } else if (damping != 2) {
        if (candidate < w) w = candidate;
        damping = 1;
    } else {
        damping = 4;
    }
    target = candidate;
}

void StepControl::halve_target()
{
    target *= 0.5;
    lower_target = std::min(target, 0.125);
    if (target < w) w = target;
}

StepControl::Progress StepControl::review_progress(int n, double lambda, bool cycling, bool tests_pending)
{
    if (n >= 249) {
        if (!cycling) {
            if (n > 23999) return Progress::abandon;
            ++slow_count;
            if (slow_count % 49 == 0 && target > w && w != lambda) {
                halve_target();
                return Progress::next_iteration;
            }
            if (w == target && lambda == 1.0 && !tests_pending) damping = kDamped;
        } else if (tests_pending && slow_count > 0) {
            // Zeroing the count makes a cycling spell count once, until a call without cycling
            // raises it again; every fourth spell halves the target.
            slow_count = 0;
            ++cycle_count;
            if (cycle_count % 4 == 0) {
                halve_target();
                return Progress::next_iteration;
            }
        } else if (n >= 6000 && slow_count == 0 && (lambda < 1.0000001 * previous_step || n > 23999)) {
            return Progress::abandon;
        }
    }
    if (target < 1.0) {
        if (target > w && w != lambda) {
            low_target_count = 0;
        } else if (low_target_count < 150) {
            ++low_target_count;
        } else {
            if (n >= 6000 && tests_pending) return Progress::abandon;
            lower_target = std::min(2.0 * lower_target, 0.125);
            target = std::min(2.0 * target, 1.0);
            low_target_count = 0;
        }
    }
    return Progress::go_on;
}

bool takes_over_tracking(double v, double v_prev, double tracked, double tolerance)
{
    if (!(std::fabs(v) > tolerance) || std::fabs(v) < std::fabs(tracked) || v_prev == 0.0) return false;
    // A value equal to the tracked one takes over only if the previous value did not have the
    // opposite sign.
    return !(v == tracked && tracked * v_prev < 0.0);
}

}  // namespace qv
