// The bracketing step driven by synthetic target functions, one search per case.
#include "solver/bracketing_step.hpp"

#include <cmath>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "platform/reset_in_place.hpp"
#include "setup/calculation_control.hpp"
#include "quorvin/tq.h"
#include "solver/shared/target_search_state.hpp"

namespace qv {
namespace {

// The searches here set the target fields by hand; none of it may reach the next test.
void clear_target_fields()
{
    calculation_control.target = qv::Target{};
    calculation_control.target_variable = TargetVariable::none;
    calculation_control.target_value = 0.0;
    calculation_control.calculation_code = kCalcDone;
    calculation_control.input_mode.search_levels = 0;
    reset_in_place(target_search_state);
}

struct SearchOutcome {
    CalculationCode code;
    int trials = 0;
    double negative_point = 0.0;
    double positive_point = 0.0;
};

// Runs one search the way the target search does: evaluate, record, step, until a code that
// asks for no further trial.
SearchOutcome run_search(const std::function<double(double)>& f, double lower, double upper, double step,
                         double start, TargetKind kind = TargetKind::formation, double target_value = 1.0,
                         bool given_volume = false)
{
    std::int32_t info = 0;
    TQINI(&info);
    calculation_control.target = {.kind = kind};
    calculation_control.target_variable = given_volume ? TargetVariable::pressure : TargetVariable::temperature;
    calculation_control.target_value = target_value;
    // The pressure search of a given volume, whose convergence test is its own.
    if (given_volume) calculation_control.input_mode.search_levels = 1;
    TargetSearchState& s = target_search_state;
    s.lower_limit = lower;
    s.upper_limit = upper;
    s.step = step;
    s.trial_value = start;
    s.step_count = 0;
    int stage = 1;
    SearchOutcome out;
    for (;;) {
        s.stage_values[stage] = f(s.trial_value);
        ++out.trials;
        record_trial_in_bracket(stage);
        step_target_variable(stage);
        if (!calculation_control.calculation_code.calls_again()) break;
        if (out.trials > 1000) break;
    }
    out.code = calculation_control.calculation_code;
    out.negative_point = s.negative_point;
    out.positive_point = s.positive_point;
    clear_target_fields();
    return out;
}

struct RootCase {
    const char* id;
    std::function<double(double)> f;
    double lower, upper, step, start;
    double root;
};

class BracketingRoots : public ::testing::TestWithParam<RootCase> {};

TEST_P(BracketingRoots, ConvergesWithTheRootInsideTheBracket)
{
    const RootCase& c = GetParam();
    const SearchOutcome out = run_search(c.f, c.lower, c.upper, c.step, c.start);
    ASSERT_EQ(out.code, kCalcDone) << c.id;
    const double lo = std::min(out.negative_point, out.positive_point);
    const double hi = std::max(out.negative_point, out.positive_point);
    const double tolerance = 1e-6 * std::fabs(c.root) + 1e-9;
    EXPECT_LE(lo, c.root + tolerance) << c.id;
    EXPECT_GE(hi, c.root - tolerance) << c.id;
    EXPECT_LT(hi - lo, 1e-5 * std::max(1.0, std::fabs(c.root))) << c.id;
    EXPECT_LT(out.trials, 100) << c.id;
}

// Roots worked out by hand: 3.7; ln 20 = 2.995732273553991; 1000 K for dG = 178000 - 178 T
// scaled by RT; the cube root of 2 = 1.2599210498948732.
INSTANTIATE_TEST_SUITE_P(
    Cases, BracketingRoots,
    ::testing::Values(RootCase{"linear", [](double x) { return x - 3.7; }, 0.0, 10.0, 2.5, 1.0, 3.7},
                      RootCase{"exponential", [](double x) { return std::exp(x) - 20.0; }, -5.0, 5.0, 0.25, 0.0,
                               2.995732273553991},
                      RootCase{"reaction_energy_over_rt",
                               [](double t) { return -(178000.0 - 178.0 * t) / (8.31451 * t); }, 298.15, 6000.0,
                               50.0, 400.0, 1000.0},
                      RootCase{"decreasing_from_the_top", [](double x) { return 2.0 - x * x * x; }, 0.0, 5.0, 1.0,
                               4.9, 1.2599210498948732},
                      RootCase{"step_function", [](double x) { return x < 2.5 ? -1.0 : 1.0; }, 0.0, 10.0, 1.0,
                               0.5, 2.5}),
    [](const ::testing::TestParamInfo<RootCase>& info) { return info.param.id; });

TEST(BracketingStep, NoSignChangeInsideTheLimitsGivesCode11)
{
    EXPECT_EQ(run_search([](double x) { return -1.0 - 0.1 * x; }, 0.0, 10.0, 2.5, 5.0).code, kCalcNoSolution);
    EXPECT_EQ(run_search([](double) { return -1.0; }, 0.0, 10.0, 2.5, 5.0).code, kCalcNoSolution);
    EXPECT_EQ(run_search([](double) { return kFailedTrialValue; }, 0.0, 10.0, 2.5, 5.0).code, kCalcNoSolution);
}

// A precipitation target whose phase cannot form at all above the root (-1e6 there) and whose
// ln activity falls linearly to 0 at the root below it. Started above the root, every early trial
// fails; the lower limit then gives the one genuine value, and the search has to close in on the
// root from there instead of giving up with code 11.
struct FailedAboveCase {
    const char* id;
    double start;
};

class PrecipitationFailingAboveTheRoot : public ::testing::TestWithParam<FailedAboveCase> {};

TEST_P(PrecipitationFailingAboveTheRoot, ClosesInOnTheRoot)
{
    constexpr double root = 1298.425536800067;
    const auto f = [](double t) { return t < root ? 1e-3 * (root - t) : kFailedTrialValue; };
    const FailedAboveCase& c = GetParam();
    const SearchOutcome out = run_search(f, 298.15, 6000.0, 50.0, c.start, TargetKind::precipitation, -1.0);
    ASSERT_EQ(out.code, kCalcDone) << c.id;
    EXPECT_LE(out.positive_point, root) << c.id;
    EXPECT_LT(root - out.positive_point, 1e-5 * root) << c.id;
    EXPECT_LT(out.trials, 100) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrecipitationFailingAboveTheRoot,
                         ::testing::Values(FailedAboveCase{"from_just_above", 1450.0},
                                           FailedAboveCase{"from_far_above", 4000.0},
                                           FailedAboveCase{"from_below", 1000.0}),
                         [](const ::testing::TestParamInfo<FailedAboveCase>& info) { return info.param.id; });

TEST(BracketingStep, TheHundredthStepGivesCode7WithoutMovingTheTrial)
{
    std::int32_t info = 0;
    TQINI(&info);
    TargetSearchState& s = target_search_state;
    s.lower_limit = 0.0;
    s.upper_limit = 10.0;
    s.step = 1.0;
    s.trial_value = 4.0;
    s.stage_values[1] = -1.0;
    int stage = 1;
    record_trial_in_bracket(stage);
    s.step_count = 99;
    step_target_variable(stage);
    EXPECT_EQ(calculation_control.calculation_code, kCalcTooManySteps);
    EXPECT_EQ(s.trial_value, 4.0);
    EXPECT_EQ(stage, 1);
    clear_target_fields();
}

TEST(BracketingStep, FirstStepsAndTheirContinuationCodes)
{
    std::int32_t info = 0;
    TQINI(&info);
    calculation_control.target = qv::Target{.kind = qv::TargetKind::precipitation};
    calculation_control.target_variable = TargetVariable::temperature;
    TargetSearchState& s = target_search_state;
    s.lower_limit = 0.0;
    s.upper_limit = 10.0;
    s.step = 1.0;
    s.trial_value = 4.0;
    // A precipitation target with a negative first value steps against the given step.
    s.stage_values[1] = -2.0;
    int stage = 1;
    record_trial_in_bracket(stage);
    step_target_variable(stage);
    EXPECT_EQ(calculation_control.calculation_code, kCalcEarlyTrial);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(s.trial_value, 3.0);
    // A second value within 1e-5 relative of the first: a further step of the same size.
    s.stage_values[2] = -2.0 * (1.0 + 1e-7);
    record_trial_in_bracket(stage);
    step_target_variable(stage);
    EXPECT_EQ(calculation_control.calculation_code, kCalcEarlyTrial);
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(s.trial_value, 4.0);
    clear_target_fields();
}

// The pressure search of a given volume (ln P between the limits of 1e-50 and 1e7 bar, from
// 1 bar) where condensed phases decompose into a gas at one pressure: below it the gas fills far
// more than the volume, above it the solids fill far less, so the volume miss jumps across zero.
// Interpolation lands on an end of every bracket; the search must still close the bracket to its
// width of one pressure (1e-10 in ln P) within its step limit, and not end with code 7.
struct JumpCase {
    const char* id;
    double root;   // ln P of the jump
    double below;  // the miss below the jump
    double above;  // and from it on
};

class GivenVolumeJump : public ::testing::TestWithParam<JumpCase> {};

TEST_P(GivenVolumeJump, ClosesTheBracketOnTheJump)
{
    const JumpCase& c = GetParam();
    const auto f = [&c](double u) { return u < c.root ? c.below : c.above; };
    const double lower = std::log(1e-50);
    const double upper = std::log(1e7);
    const SearchOutcome out = run_search(f, lower, upper, 0.25, 0.0, TargetKind::none, 0.0098268091678619385, true);
    ASSERT_EQ(out.code, kCalcDone) << c.id;
    const double lo = std::min(out.negative_point, out.positive_point);
    const double hi = std::max(out.negative_point, out.positive_point);
    EXPECT_LE(lo, c.root) << c.id;
    EXPECT_GE(hi, c.root) << c.id;
    EXPECT_LT(hi - lo, 1e-10) << c.id;
    // Halving the 131 units between the limits down to 1e-10 takes 41 trials; the search may
    // spend up to two a halving, not the 99 steps of its limit.
    EXPECT_LE(out.trials, 82) << c.id;
}

// The first root is ln P of 2 Cu2O(s) = 4 Cu(s) + O2(g) at 1000 K (dG = 196000 J), the
// decomposition whose volume map found the stall; the misses are those of its search.
INSTANTIATE_TEST_SUITE_P(
    Cases, GivenVolumeJump,
    ::testing::Values(JumpCase{"oxide_decomposition", -196000.0 / (8.31451 * 1000.0), 4326904401.0506353,
                               -0.01192677325677214},
                      JumpCase{"near_the_start", -0.7, 4326904401.0506353, -0.01192677325677214},
                      JumpCase{"at_the_start", 0.0, 4326904401.0506353, -0.01192677325677214},
                      JumpCase{"near_the_lower_limit", -110.3, 2.5e49, -0.0098},
                      JumpCase{"above_one_bar", 9.1, 1.0e3, -0.5},
                      JumpCase{"mild_jump", -23.573247236, 3.0, -1.0}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return info.param.id; });

TEST(BracketingStep, AFirstValueOfZeroCountsAsPositive)
{
    std::int32_t info = 0;
    TQINI(&info);
    TargetSearchState& s = target_search_state;
    s.lower_limit = 0.0;
    s.upper_limit = 10.0;
    s.step = 1.0;
    s.trial_value = 4.0;
    s.stage_values[1] = 0.0;
    record_trial_in_bracket(1);
    EXPECT_EQ(s.stage_values[1], 1e-14);
    EXPECT_EQ(s.positive_value, 1e-14);
    EXPECT_EQ(s.positive_point, 4.0);
    EXPECT_EQ(s.negative_value, 0.0);
    clear_target_fields();
}

}  // namespace
}  // namespace qv
