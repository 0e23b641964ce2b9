// Incoming amounts that no non-negative amounts of the phases' constituents hold: the calculation
// fails with INFO 701, as the search through every trial assemblage ends, but after the first
// trial assemblages rather than all of them.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/iteration_work.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::set_condition;

struct HopelessCase {
    const char* id;
    const char* file;
    double t;  // K
    std::vector<double> amounts;  // mol of each system component, one of them negative
};

void PrintTo(const HopelessCase& c, std::ostream* os) { *os << c.id; }

const HopelessCase kCases[] = {
    {"fe_ni_o_without_oxygen", "continuation_fe_ni_o.dat", 1345.0, {0.6, 0.3, -0.2}},
    {"fe_ni_o_without_iron", "continuation_fe_ni_o.dat", 900.0, {-0.5, 0.4, 1.0}},
    {"binary_liquid", "continuation_binary_liquid.dat", 1375.0, {1.2, -0.4}},
    {"compounds_beside_an_ionic_liquid", "ionic_liquid_many_compounds.dat", 639.0, {0.7, -0.35}},
    {"salt_join", "salt_join_quadruplets.dat", 1478.0, {0.9, 0.4, -0.6}},
    {"oxysulfide_melt", "oxysulfide_melt.dat", 1118.0, {1.1, -0.3, 0.5}},
};

class HopelessAmounts : public ::testing::TestWithParam<HopelessCase> {};

TEST_P(HopelessAmounts, FailAsTheFullSearchDoesAfterFewTrialAssemblages)
{
    const HopelessCase& c = GetParam();
    testing::load(c.file);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    testing::set_incoming_amounts(c.amounts);
    EXPECT_EQ(calculate(), 701);
    EXPECT_LE(iteration_work.iterations_taken, 3);
    // The same amounts made feasible again are solved as ever.
    std::vector<double> feasible = c.amounts;
    for (double& a : feasible) a = a < 0.0 ? -a : a;
    testing::set_incoming_amounts(feasible);
    EXPECT_EQ(calculate(), 0);
}

std::string case_id(const ::testing::TestParamInfo<HopelessCase>& info) { return info.param.id; }

INSTANTIATE_TEST_SUITE_P(NegativeTotals, HopelessAmounts, ::testing::ValuesIn(kCases), case_id);

// Totals near the top of the double range, whose sum overflows: the feasibility tests are
// relative to that sum, and once read as infinite they let every amount pass, so that the
// minimiser ran its full evaluation budget, again for each trial of a given volume's search.
TEST(HopelessAmounts, TotalsWhoseSumOverflowsFailAsEarlyAsSmallOnes)
{
    struct Case {
        const char* id;
        const char* file;
        std::int32_t phase;           // of the constituents given; 0: the system components
        std::vector<double> amounts;  // mol
        double volume;                // dm3; 0: at 1 bar
    };
    const std::int32_t cuo = 6;  // CuO(s) of the melt with a gap
    const Case cases[] = {
        {"cuo_at_1_bar", "oxysulfide_melt_gap.dat", cuo, {-1e308}, 0.0},
        {"cuo_in_a_volume", "oxysulfide_melt_gap.dat", cuo, {-9e307}, 1e50},
        {"cu_and_o_at_1_bar", "oxysulfide_melt.dat", 0, {-1e308, -1e308, 0.0}, 0.0},
        {"cu_and_o_in_a_volume", "oxysulfide_melt.dat", 0, {-1e308, -1e308, 0.0}, 1e50},
        {"all_three", "oxysulfide_melt.dat", 0, {-9e307, -9e307, -9e307}, 0.0},
        {"one_of_them_positive", "oxysulfide_melt.dat", 0, {-1e308, 1e308, -1e308}, 0.0},
        {"a_million_times_smaller", "oxysulfide_melt.dat", 0, {-1e302, -1e302, 0.0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        testing::load(c.file);
        ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
        ASSERT_EQ(set_condition(c.volume > 0.0 ? "VT" : "P", 0, 0, c.volume > 0.0 ? c.volume : 1.0), 0);
        for (std::size_t k = 0; k < c.amounts.size(); ++k) {
            ASSERT_EQ(set_condition("IA", c.phase, static_cast<std::int32_t>(k + 1), c.amounts[k]), 0);
        }
        const std::uint64_t before = solution_evaluations;
        EXPECT_EQ(calculate(), 701);
        // Before, up to 7e5 evaluations at 1 bar and 3e6 in the volume.
        EXPECT_LE(solution_evaluations - before, 1000U);
    }
}

}  // namespace
}  // namespace qv
