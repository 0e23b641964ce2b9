// Open component rows moved onto the stability limits of inactive pure condensed phases.
#include "data/phase_status.hpp"
#include "solver/assemblage/set_potential_limits.hpp"

#include <gtest/gtest.h>

#include "support/assemblage_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// One open row (nothing in the assemblage determines it).
void one_open_row()
{
    reset_assemblage_records(1);
    assemblage_state.determined_rows = 0;
    assemblage_state.first_open_row = 1;
}

// The call takes its input from iteration_work.proposed_potential and leaves the result here, so a
// row without a limit must still have its proposed value carried over.
double potential(int k) { return linear_solver_work.solution[k]; }

struct LimitCase {
    const char* id;
    // The sign decides the side of the limit: a positive coefficient caps the potential at g0 /
    // coefficient, a negative one sets a floor there.
    double coefficient;   // of the pure species in the row
    double g0;            // its standard potential / RT
    // 1e75 marks a row whose potential is undetermined.
    double proposed;      // proposed potential of the row
    double expected;      // potential after the call
    bool pinned;
};

class PotentialLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PotentialLimits, RowMovesOntoTheLimitItViolates)
{
    const LimitCase& c = GetParam();
    one_open_row();
    add_pure_phase({c.coefficient}, c.g0);
    iteration_work.proposed_potential[1] = c.proposed;
    set_potential_limits();
    // The species precipitates where coefficient x potential = g0.
    EXPECT_DOUBLE_EQ(potential(1), c.expected);
    EXPECT_EQ(assemblage_state.pinned_count, c.pinned ? 1 : 0);
    if (c.pinned) EXPECT_EQ(assemblage_state.pinned_species[1], 1);
    EXPECT_EQ(assemblage_state.first_free_row, 1);
}

// With coefficient 2 and g0 = -6 the limit is -3: a proposed -1 gives 2 x -1 = -2 > -6 and is
// pulled down, while -3 meets it exactly and pins nothing. With coefficient -1 and g0 = 2 a
// proposed -5 gives 5 > 2 and is raised to -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PotentialLimits,
    ::testing::Values(LimitCase{"upper_limit_exceeded", 2.0, -6.0, -1.0, -3.0, true},
                      LimitCase{"upper_limit_respected", 2.0, -6.0, -5.0, -5.0, false},
                      LimitCase{"upper_limit_met_exactly", 2.0, -6.0, -3.0, -3.0, false},
                      LimitCase{"undetermined_row_takes_the_limit", 2.0, -6.0, 1e75, -3.0, true},
                      LimitCase{"lower_limit_violated", -1.0, 2.0, -5.0, -2.0, true},
                      LimitCase{"lower_limit_respected", -1.0, 2.0, 0.5, 0.5, false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.id; });

TEST(PotentialLimits, UndeterminedRowWithoutLimitBecomesAbsent)
{
    one_open_row();
    iteration_work.proposed_potential[1] = 1e75;
    set_potential_limits();
    // The 1e75 marker must not survive the call; the row gets a tiny positive value instead, not
    // an exact zero.
    EXPECT_EQ(potential(1), 1e-75);
    EXPECT_EQ(assemblage_state.pinned_count, 0);
}

TEST(PotentialLimits, SpeciesAlreadyPinnedOrExcludedSetsNoLimit)
{
    one_open_row();
    add_pure_phase({2.0}, -6.0);
    iteration_work.proposed_potential[1] = -1.0;
    // The proposed -1 lies above this species' limit of -3, so an unchanged potential shows that
    // the species was passed over.
    assemblage_state.pinned_species[1] = 1;
    assemblage_state.pinned_count = 1;
    set_potential_limits();
    EXPECT_EQ(potential(1), -1.0);

    one_open_row();
    add_pure_phase({2.0}, -6.0);
    phase_status.constituent_code[1] = ConstituentCode::takes_part;  // odd: kept out of this step
    iteration_work.proposed_potential[1] = -1.0;
    set_potential_limits();
    EXPECT_EQ(potential(1), -1.0);
}

TEST(PotentialLimits, MostRestrictiveOfSeveralSpeciesWins)
{
    one_open_row();
    add_pure_phase({1.0}, -2.0);   // limit -2
    add_pure_phase({1.0}, -4.0);   // limit -4: precipitates first
    // Zero exceeds both limits. Stopping at -2 would still leave the second species beyond its own
    // limit, whereas -4 satisfies both.
    iteration_work.proposed_potential[1] = 0.0;
    set_potential_limits();
    EXPECT_EQ(potential(1), -4.0);
    EXPECT_EQ(assemblage_state.pinned_species[1], 2);
}

TEST(PotentialLimits, TwoRowSpeciesLimitsOnlyWhenAllProposedAreFinite)
{
    reset_assemblage_records(2);
    assemblage_state.determined_rows = 0;
    assemblage_state.first_open_row = 1;
    // The limit ties the rows together as potential 1 + potential 2 = -10, which fixes neither
    // while row 2 is undetermined.
    add_pure_phase({1.0, 1.0}, -10.0);
    iteration_work.proposed_potential[1] = -1.0;
    iteration_work.proposed_potential[2] = 1e75;
    set_potential_limits();
    EXPECT_EQ(assemblage_state.pinned_count, 0);
    EXPECT_EQ(potential(1), -1.0);
    EXPECT_EQ(potential(2), 1e-75);
}

}  // namespace
}  // namespace qv
