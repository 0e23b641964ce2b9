// The step bound and tracking rule of one constituent in a phase trial.
#include "solver/bound_trial_step.hpp"

#include <gtest/gtest.h>

#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"

namespace qv {
namespace {

// Runs bound_trial_step on one constituent per case and checks what it leaves in the shared
// iteration_work. Each case seeds the step, the previous change and the best gain so far, then
// makes a single call. The step, the recorded constituent and the cycle flag are compared with the
// case's expectations.
struct BoundCase {
    const char* id;
    double change;          // relative change d (positive: the amount shrinks)
    double last_change;     // c
    double best_gain;       // g
    double grow_bound;      // a
    double shrink_bound;    // b
    double expected_step;
    bool recorded;
    int cycle;
};

class BoundTrialStep : public ::testing::TestWithParam<BoundCase> {};

TEST_P(BoundTrialStep, BoundsTheStepAndTracksTheLargestChange)
{
    const BoundCase& c = GetParam();
    auto& w = iteration_work;
    // Starting from the full step, only a bound below 1 shows: a change of -4.0 with grow bound
    // 2.0 gives 2.0 / 4.0 = 0.5, while 1.0 / 0.05 = 20 leaves 1.0.
    w.trial_step = 1.0;
    w.trial_last_change = c.last_change;
    w.best_gain = c.best_gain;
    // Zero stands for nothing recorded, so index 4 afterwards can only come from the call.
    w.phase_to_add = 0;
    iteration_work.amount_change[4] = c.change;
    bound_trial_step(4, c.grow_bound, c.shrink_bound);
    EXPECT_DOUBLE_EQ(w.trial_step, c.expected_step);
    EXPECT_EQ(w.phase_to_add, c.recorded ? 4 : 0);
    if (c.recorded) {
        // The gain keeps its sign: -0.1 replaces 0.1.
        EXPECT_EQ(w.best_gain, c.change);
        EXPECT_EQ(w.trial_tracked_change, c.last_change);
    }
    EXPECT_EQ(w.cycle_detected, c.cycle);
}

// Cases with last_change 0.0 expect no record, however large the change.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundTrialStep,
    ::testing::Values(BoundCase{"shrink_halves_step", 2.0, 0.0, 0.1, 1.0, 1.0, 0.5, false, 0},
                      BoundCase{"growth_halves_step", -4.0, 0.0, 0.1, 2.0, 1.0, 0.5, false, 0},
                      BoundCase{"overshoot_after_a_move_is_a_cycle", 2.0, 0.3, 0.1, 1.0, 1.0, 0.5, true, 1},
                      BoundCase{"small_change_not_tracked", 0.05, 0.3, 0.1, 1.0, 1.0, 1.0, false, 0},
                      BoundCase{"equal_magnitude_takes_over", -0.1, 0.3, 0.1, 1.0, 1.0, 1.0, true, 0},
                      BoundCase{"exact_tie_with_reversal_does_not", 0.1, -0.3, 0.1, 1.0, 1.0, 1.0, false, 0},
                      BoundCase{"exact_tie_same_sign_takes_over", 0.1, 0.3, 0.1, 1.0, 1.0, 1.0, true, 0},
                      BoundCase{"no_move_records_nothing", -0.5, 0.0, 0.1, 2.0, 1.0, 1.0, false, 0},
                      BoundCase{"unchanged_amount_sets_no_bound", 0.0, 0.3, 0.0, 1.0, 1.0, 1.0, true, 0}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.id; });

}  // namespace
}  // namespace qv
