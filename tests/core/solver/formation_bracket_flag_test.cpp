// The tight-bracket flag of a formation target: raised only when the complete bracket's ends
// differ in exactly one pure condensed phase, and taken off again by the next step.
#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "data/data_model.hpp"
#include "setup/calculation_control.hpp"
#include "solver/bracketing_step.hpp"
#include "solver/target_search_in_limits.hpp"
#include "solver/shared/target_search_state.hpp"

namespace qv {
namespace {

// One row of the table: the two end values and the phase differences to plant in the search state,
// with the outcome expected from them. The variable is a plain int that the test casts to
// TargetVariable.
struct FlagCase {
    const char* name;
    TargetKind kind;
    int variable;
    double negative_value;
    double positive_value;
    int differing_pure;     // pure condensed phases that differ between the ends
    // A difference in the liquid neither raises the flag nor blocks it: with one pure solid
    // differing the flag is still expected, with none it is not.
    bool differing_mixture; // the liquid differs too
    bool flagged;
};

class FormationBracketFlag : public ::testing::TestWithParam<FlagCase> {};

// No search runs here: the test writes both ends of the bracket straight into the shared search
// state, so the outcome depends on the planted values.
TEST_P(FormationBracketFlag, FlagsTheBracketOnlyForOnePureSolid)
{
    const FlagCase& k = GetParam();
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("minimiser_eutectic.dat"), 0);  // LIQUID, A(s), B(s)
    const int first_pure = system_counts.mixture_phase_count + 1;
    // The case with two differing solids also marks first_pure + 1, so the data must hold at least
    // two pure phases.
    ASSERT_GE(system_counts.phase_count, first_pure + 1);
    TargetSearchState& s = target_search_state;
    // The search state is global, so marks from an earlier case are cleared first. The negative
    // end then stays empty, and whatever is set at the positive end is the whole difference.
    for (int p = 1; p <= kMaxPhases; ++p) {
        s.stable_negative[p] = false;
        s.stable_positive[p] = false;
    }
    for (int i = 0; i < k.differing_pure; ++i) s.stable_positive[first_pure + i] = true;
    if (k.differing_mixture) s.stable_positive[system_counts.first_phase] = true;
    s.negative_value = k.negative_value;
    s.positive_value = k.positive_value;
    calculation_control.target = {.kind = k.kind};
    calculation_control.target_variable = static_cast<TargetVariable>(k.variable);
    // Lowered beforehand, so that a raised flag can only come from the call below.
    s.tight_bracket = false;
    EXPECT_EQ(flag_formation_bracket(), k.flagged);
    EXPECT_EQ(s.tight_bracket, k.flagged);
    EXPECT_EQ(calculation_control.target_variable, static_cast<TargetVariable>(k.variable));
    if (k.flagged) {
        // The bracketing step takes the flag off before it steps.
        s.step_count = 0;
        // The trial value lies well inside the limits: a step of 50 either way gives 850 or 950,
        // between 300 and 2000.
        s.lower_limit = 300.0;
        s.upper_limit = 2000.0;
        s.trial_value = 900.0;
        s.step = 50.0;
        s.stage_values[1] = k.negative_value;
        int stage = 1;
        step_target_variable(stage);
        EXPECT_FALSE(s.tight_bracket);
        EXPECT_EQ(calculation_control.target_variable, static_cast<TargetVariable>(k.variable));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormationBracketFlag,
    ::testing::Values(FlagCase{"one_pure_solid", TargetKind::formation, 3, -0.5, 0.5, 1, false, true},
                      FlagCase{"one_pure_solid_and_the_liquid", TargetKind::formation, 1, -0.5, 0.5, 1, true, true},
                      FlagCase{"two_pure_solids", TargetKind::formation, 3, -0.5, 0.5, 2, false, false},
                      FlagCase{"only_the_liquid", TargetKind::formation, 3, -0.5, 0.5, 0, true, false},
                      FlagCase{"amount_parameter", TargetKind::formation, 4, -0.5, 0.5, 1, false, false},
                      FlagCase{"negative_end_failed", TargetKind::formation, 3, -1e6, 0.5, 1, false, false},
                      FlagCase{"positive_end_unset", TargetKind::formation, 3, -0.5, 0.0, 1, false, false},
                      FlagCase{"precipitation_target", TargetKind::precipitation, 3, -0.5, 0.5, 1, false, false}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
