// The step control and the convergence tests of the minimiser's inner iterations, on hand-worked
// values.
#include "solver/iterations/step_control.hpp"

#include <gtest/gtest.h>

#include "solver/iterations/convergence_tests.hpp"

namespace qv {
namespace {

TEST(StepControl, AnAmountGrowsAtMostWTimesItselfAndLosesAtMostWOverWPlusOne)
{
    StepControl sc;
    sc.start_preparation();  // w = 1/8, so the decrease bound is (1/8)/(9/8) = 1/9
    struct Case {
        double r;  // the full step takes away r of the amount
        double lambda;
    };
    for (const Case c : {Case{-0.5, 0.25},         // grows by 1/2: a quarter of the step adds 1/8
                         Case{-0.0625, 1.0},       // grows by 1/16 < 1/8: the full step
                         Case{0.5, 2.0 / 9.0},     // loses 1/2: 2/9 of the step loses 1/9
                         Case{3.0, 1.0 / 27.0}}) { // loses three times itself: 1/27 loses 1/9
        EXPECT_DOUBLE_EQ(sc.limit_step(1.0, c.r), c.lambda) << c.r;
    }
    EXPECT_EQ(sc.limit_step(0.1, -0.5), 0.1);  // an earlier, smaller bound stands
}

TEST(StepControl, AnOscillationHalvesTheWeightAndAHeldDirectionLetsItGrowTowardsTheTarget)
{
    struct Case {
        double w;
        int damping;
        double candidate;
        bool oscillation;
        double w_after;
        int damping_after;
    };
    for (const Case c : {
             Case{0.125, 1, 8.0, true, 0.0625, 6},   // a sign change halves w
             Case{0.25, 3, 8.0, true, 0.13125, 6},   // after a doubling by 0.525
             Case{0.125, 1, 8.0, false, 0.25, 3},    // held once more: doubled
             Case{0.25, 3, 8.0, false, 0.55, 5},     // and again by 2.2
             Case{4.0, 1, 2.0, false, 2.0, 2},       // but never past the target
             Case{4.0, 3, 2.0, false, 2.0, 4},
             Case{0.125, 0, 0.05, false, 0.05, 1},   // a first held step: w at most c
             Case{0.125, 6, 8.0, false, 0.125, 1},
             Case{0.5, 2, 8.0, false, 0.5, 4},
         }) {
        StepControl sc;
        sc.w = c.w;
        sc.damping = c.damping;
        sc.adapt(c.candidate, c.oscillation);
        EXPECT_DOUBLE_EQ(sc.w, c.w_after) << c.w << " " << c.damping;
        EXPECT_EQ(sc.damping, c.damping_after) << c.w << " " << c.damping;
        EXPECT_EQ(sc.target, c.candidate);
    }
}

TEST(StepControl, TheTargetFallsOnceStepsAreLarge)
{
    StepControl sc;
    sc.start_preparation();  // c = 1024, w = 1/8
    EXPECT_EQ(sc.next_target(0.1, false), 1024.0);       // small steps leave c
    EXPECT_EQ(sc.next_target(1.0, false), 8.0);          // 1024 / 4, at most 8
    EXPECT_EQ(sc.next_target(1.0 / 9.0 + 0.2, false), 8.0);
    EXPECT_EQ(sc.next_target(1.0, true), 1.0);           // a repeated assemblage: at most 1
    sc.target = 2.0;
    EXPECT_EQ(sc.next_target(1.0, false), 1.0);          // 1/2, at least 1
    EXPECT_EQ(sc.next_target(1.0, true), 0.5);
    sc.w = 1.0;
    EXPECT_EQ(sc.next_target(0.5, false), 1024.0);       // stopped at the bound w/(w+1)
    sc.lower_target = 2.0;
    EXPECT_EQ(sc.next_target(1.0, false), 2.0);          // c at its floor stays
}

TEST(StepControl, SlowProgressAndEveryFourthCycleHalveTheTarget)
{
    StepControl slow;
    slow.start_preparation();
    slow.start_inner_loop();
    // From inner iteration 249 every step without a cycle counts; the 49th count halves c.
    for (int n = 249; n < 249 + 47; ++n) EXPECT_EQ(slow.review_progress(n, 0.5, false, true), StepControl::Progress::go_on) << n;
    EXPECT_EQ(slow.review_progress(296, 0.5, false, true), StepControl::Progress::next_iteration);
    EXPECT_EQ(slow.target, 512.0);
    EXPECT_EQ(slow.lower_target, 0.125);
    EXPECT_EQ(slow.w, 0.125);

    StepControl cycles;
    cycles.start_preparation();
    cycles.start_inner_loop();
    int n = 249;
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(cycles.review_progress(n++, 0.5, true, true), StepControl::Progress::go_on) << k;
        EXPECT_EQ(cycles.review_progress(n++, 0.5, false, true), StepControl::Progress::go_on) << k;
    }
    EXPECT_EQ(cycles.review_progress(n, 0.5, true, true), StepControl::Progress::next_iteration);
    EXPECT_EQ(cycles.target, 512.0);

    // Halving below w takes w along.
    StepControl low;
    low.target = 0.2;
    low.w = 0.125;
    low.halve_target();
    EXPECT_EQ(low.target, 0.1);
    EXPECT_EQ(low.lower_target, 0.1);
    EXPECT_EQ(low.w, 0.1);
}

TEST(ConvergenceTests, TheToleranceLoosensWithTheIterationCount)
{
    EXPECT_EQ(change_tolerance(0), 1e-8);
    EXPECT_EQ(change_tolerance(1499), 1e-8);
    EXPECT_EQ(change_tolerance(1500), 1e-7);
    EXPECT_EQ(change_tolerance(2999), 1e-7);
    EXPECT_EQ(change_tolerance(3000), 1e-5);
}

TEST(ConvergenceTests, DampedChangesSettleBelowATenMillionthOfTheAmountUnlessTheStepCollapsed)
{
    OneBased<std::int32_t, kMaxConstituents> moved{};
    OneBased<double, kMaxSlots> change{};
    OneBased<double, kMaxSlots> amount{};
    moved[1] = 3;
    moved[2] = 5;
    amount[3] = 2.0;
    amount[5] = 0.5;
    change[3] = 1.9e-7;    // below 2e-7
    change[5] = -0.4e-7;   // below 0.5e-7 in size
    change[4] = 1.0;       // not moved
    EXPECT_TRUE(damped_changes_settled(0.3, moved, 2, change, amount));
    EXPECT_FALSE(damped_changes_settled(1e-9, moved, 2, change, amount));  // a collapsed step proves nothing
    change[5] = -0.6e-7;
    EXPECT_FALSE(damped_changes_settled(0.3, moved, 2, change, amount));
}

TEST(ConvergenceTests, AtAGivenVolumeThePressureMustBeTheOneTheStepWasSolvedAt)
{
    EXPECT_TRUE(pressure_settled(2.0, 2.0 + 1e-8, 10.0, 2, 1.0));   // within 1e-8 of 2 bar
    EXPECT_FALSE(pressure_settled(2.0, 2.0 + 1e-7, 10.0, 2, 1.0));
    EXPECT_TRUE(pressure_settled(2.0, 3.0, 0.0, 2, 1.0));           // no given volume
    EXPECT_TRUE(pressure_settled(2.0, 3.0, 10.0, 0, 1.0));          // no gas constituents
    EXPECT_TRUE(pressure_settled(2.0, 3.0, 10.0, 2, 0.0));          // no gas
}

TEST(StepControl, OnlyALargerChangeTakesOverTheTracking)
{
    EXPECT_TRUE(takes_over_tracking(-0.3, 0.1, 0.2, 1e-8));
    EXPECT_FALSE(takes_over_tracking(0.1, 0.1, 0.2, 1e-8));    // smaller
    EXPECT_FALSE(takes_over_tracking(0.3, 0.0, 0.2, 1e-8));    // its amount stood still
    EXPECT_FALSE(takes_over_tracking(5e-9, 0.1, 1e-9, 1e-8));  // within the tolerance
    EXPECT_FALSE(takes_over_tracking(0.2, -0.1, 0.2, 1e-8));   // the tracked change turning back
    EXPECT_TRUE(takes_over_tracking(0.2, 0.1, 0.2, 1e-8));
}

}  // namespace
}  // namespace qv
