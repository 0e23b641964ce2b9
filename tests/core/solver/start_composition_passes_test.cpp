// A melt whose end members sit at the amount cap on every start pass (the Fe-O-S quadruplet
// liquid alone, away from its joins, supersaturated in the field of the start potentials): its
// start passes end once they stop moving the amounts rather than at their limit, and the
// equilibrium is the one continuations from its neighbours reach.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "support/calculation.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::load_state;
using testing::result;
using testing::set_condition;

const testing::FileState kMeltAlone{"fe_o_s_melt_alone", "quadruplet_liquid.dat", 1675.0, 1.0, {2.0, 1.2, 1.5}};

TEST(StartCompositionPasses, EndWhereACappedMeltStopsMoving)
{
    load_state(kMeltAlone);
    const std::uint64_t first = solution_evaluations;
    ASSERT_EQ(calculate(), 0);
    // Some 550 evaluations in all; each start choice running to its pass limit took over 2800.
    EXPECT_LT(solution_evaluations - first, 1200u);
    const double g = result("G");

    for (const double from : {1635.0, 1715.0}) {
        ASSERT_EQ(set_condition("T", 0, 0, from), 0);
        ASSERT_EQ(calculate(), 0);
        ASSERT_EQ(set_condition("T", 0, 0, kMeltAlone.t), 0);
        ASSERT_EQ(calculate(true), 0) << from;
        EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g)) << from;
    }
}

}  // namespace
}  // namespace qv
