// A melt whose end members sit at the amount cap on every start pass (the Fe-O-S quadruplet
// liquid alone, away from its joins, supersaturated in the field of the start potentials): its
// start passes end once they stop moving the amounts rather than at their limit, and the
// equilibrium is the one continuations from its neighbours reach.
//
// Quadruplet melts in general take their start compositions in a few passes: their minor
// constituents fall to their field amounts at once, amounts held at the cap do not keep the
// others from settling, and the start stops at a tolerance far above the iterations'. The
// equilibria they lead to pass the certificate and equal the continuations from both sides.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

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
    // Some 350 evaluations in all. Each start choice running to its pass limit took over 2800;
    // passes that waited for the amounts at the cap to stop moving, some 550.
    EXPECT_LT(solution_evaluations - first, 450u);
    const double g = result("G");

    for (const double from : {1635.0, 1715.0}) {
        ASSERT_EQ(set_condition("T", 0, 0, from), 0);
        ASSERT_EQ(calculate(), 0);
        ASSERT_EQ(set_condition("T", 0, 0, kMeltAlone.t), 0);
        ASSERT_EQ(calculate(true), 0) << from;
        EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g)) << from;
    }
}

struct MeltCase {
    testing::FileState state;
    std::uint64_t evaluations;  // at most, in a cold equilibrium
};

void PrintTo(const MeltCase& c, std::ostream* os) { *os << c.state.label; }

// Evaluations of a cold equilibrium, at most: the start passes of before (traces halving once
// a pass to a tolerance of 1e-7) took 120, 87 and 183 in the first three; now 107, 75 and 140.
const MeltCase kMelts[] = {
    // The oxysulfide melt beside its gas and Cu(s); four solids absent. Its start ends once an
    // undamped pass leaves the major quadruplets settled: 83 evaluations, 95 when the start
    // waited for the traces to settle relative to themselves.
    {{"oxysulfide_with_gas", "oxysulfide_melt.dat", 1500.0, 1.0, {1.0, 0.5, 0.2}}, 88},
    // On the join of CuO and CuS. The melt stands within 0.1 of one corner: 5 evaluations are
    // the passes from that exact corner (82 before them), one the start at the totals (87 before it).
    {{"oxysulfide_at_cuo_cus", "oxysulfide_melt.dat", 1400.0, 1.0, {2.0, 1.0, 1.0}}, 88},
    // 9 evaluations are the passes of the melt's start at the totals (165 before them).
    {{"salt_join", "salt_join_quadruplets.dat", 1000.0, 1.0, {1.0, 1.0, 1.0}}, 174},
    // At the composition of Cu2S (no oxygen), a face of the composition space: most of its
    // evaluations are the search below the plane's.
    // The melt with its miscibility-gap copy: from the old start the calculation failed (INFO 701).
    {{"oxysulfide_gap_at_2290_k", "oxysulfide_melt_gap.dat", 2289.953008552223, 1.0,
      {1.0043327206917112, 1.2896500709868184, 1.4716385287102887}},
     1750},
    {{"oxysulfide_at_cu2s", "oxysulfide_melt.dat", 1500.0, 1.0, {2.0, 0.0, 1.0}}, 1100},
};

class QuadrupletMeltStart : public ::testing::TestWithParam<MeltCase> {};

TEST_P(QuadrupletMeltStart, TakesFewEvaluationsAndReachesTheCertifiedEquilibrium)
{
    const MeltCase& c = GetParam();
    load_state(c.state);
    const std::uint64_t first = solution_evaluations;
    ASSERT_EQ(calculate(), 0);
    EXPECT_LE(solution_evaluations - first, c.evaluations);
    const double g = result("G");
    testing::expect_general_certificate(c.state.amounts, c.state.t);
    const std::vector<double> mu = testing::component_potentials(static_cast<int>(c.state.amounts.size()));

    for (const double shift : {-40.0, 40.0}) {
        load_state(c.state);
        ASSERT_EQ(set_condition("T", 0, 0, c.state.t + shift), 0);
        ASSERT_EQ(calculate(), 0) << shift;
        ASSERT_EQ(set_condition("T", 0, 0, c.state.t), 0);
        ASSERT_EQ(calculate(true), 0) << shift;
        EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g)) << shift;
    }
    testing::expect_no_phase_below(c.state, mu);
}

INSTANTIATE_TEST_SUITE_P(Melts, QuadrupletMeltStart, ::testing::ValuesIn(kMelts),
                         [](const ::testing::TestParamInfo<MeltCase>& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv
