// The step scaling from observed contraction: on a linear iteration whose forces shrink or
// alternate by a steady ratio, the scaled step lands on the solution; without agreement between
// two estimates the step stays as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/shared/curvature_scaling.hpp"

namespace {

using qv::CurvatureScaling;

// Entries 7 and 9 with forces f(i); the iteration e' = (1 - h step) e of a curvature h times the
// assumed one, started at e0 and run with the scaling's steps. Returns the steps taken.
std::vector<double> run(double h, std::vector<double> e, int steps)
{
    qv::OneBased<std::int32_t, 2> species;
    species[1] = 7;
    species[2] = 9;
    CurvatureScaling scaling;
    scaling.reset();
    std::vector<double> taken;
    for (int k = 0; k < steps; ++k) {
        const double step = scaling.next(species, 2, [&](int i) { return e[i - 1]; });
        scaling.took(step);
        taken.push_back(step);
        for (double& x : e) x *= 1.0 - h * step;
    }
    return taken;
}

TEST(CurvatureScaling, ScalesToTheObservedCurvatureOnceTwoStepsAgree)
{
    const struct {
        double h;  // true curvature over the assumed one
        double step;
    } cases[] = {
        {0.4, 2.5},   // forces shrink by 0.6 a step: the step grows to 1/0.4
        {1.8, 1.0 / 1.8},  // forces alternate by -0.8: the step shrinks
        {0.05, CurvatureScaling::kLargest},  // 1/h = 20, bounded
        {20.0, CurvatureScaling::kSmallest},
    };
    for (const auto& c : cases) {
        const std::vector<double> taken = run(c.h, {0.3, -0.1}, 4);
        // Two full steps give the first estimate, a third one agreeing with it the scaling.
        EXPECT_EQ(taken[0], 1.0) << c.h;
        EXPECT_EQ(taken[1], 1.0) << c.h;
        EXPECT_NEAR(taken[2], c.step, 1e-12) << c.h;
    }
}

TEST(CurvatureScaling, ScaledStepOfALinearIterationLandsOnItsSolution)
{
    std::vector<double> e{0.3, -0.1};
    qv::OneBased<std::int32_t, 2> species;
    species[1] = 7;
    species[2] = 9;
    CurvatureScaling scaling;
    scaling.reset();
    const double h = 0.37;
    for (int k = 0; k < 3; ++k) {
        const double step = scaling.next(species, 2, [&](int i) { return e[i - 1]; });
        scaling.took(step);
        for (double& x : e) x *= 1.0 - h * step;
    }
    EXPECT_NEAR(e[0], 0.0, 1e-15);
    EXPECT_NEAR(e[1], 0.0, 1e-15);
}

TEST(CurvatureScaling, NoScalingWithoutAgreementOrAfterAReset)
{
    qv::OneBased<std::int32_t, 2> species;
    species[1] = 7;
    species[2] = 9;
    CurvatureScaling scaling;
    scaling.reset();
    // Ratios 0.5 then 0.9: the estimates 0.5 and 0.1 disagree.
    const double forces[] = {1.0, 0.5, 0.45};
    for (double f : forces) {
        EXPECT_EQ(scaling.next(species, 1, [&](int) { return f; }), 1.0);
        scaling.took(1.0);
    }
    // A steady ratio, then a reset: the next two steps are full again.
    double f = 1.0;
    for (int k = 0; k < 3; ++k) {
        (void)scaling.next(species, 1, [&](int) { return f; });
        scaling.took(1.0);
        f *= 0.5;
    }
    scaling.reset();
    EXPECT_EQ(scaling.next(species, 1, [&](int) { return f; }), 1.0);
    scaling.took(1.0);
    EXPECT_EQ(scaling.next(species, 1, [&](int) { return 0.5 * f; }), 1.0);
}

}  // namespace
