// Incoming amounts that no non-negative amounts of the phases' constituents hold: the calculation
// fails with INFO 701, as the search through every trial assemblage ends, but after the first
// trial assemblages rather than all of them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/iteration_work.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::set_condition;

struct HopelessCase {
    const char* id;
    const char* file;
    double t;                     // K
    std::vector<double> amounts;  // mol of each system component, one of them negative
};

void PrintTo(const HopelessCase& c, std::ostream* os)
{
    *os << c.id;
}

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

std::string case_id(const ::testing::TestParamInfo<HopelessCase>& info)
{
    return info.param.id;
}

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

// Amounts of one melt constituent across the double range. Equilibrium is homogeneous in the
// amounts, so a state that calculates has the G of one mole times its amount. Amounts whose
// total the minimiser's relative cuts would overflow fail at once: before, 1e299 mol and more ran
// the full budget of 1e6 evaluations and ended with 702, a start of 1e308 mol given by IA0 too.
TEST(HopelessAmounts, AmountsAtTheEdgesOfTheDoubleRangeEndAtOnce)
{
    const char* file = "oxysulfide_melt_other_excess_copy.dat";
    const std::int32_t melt = 3;
    const std::int32_t constituent = 8;
    const double t = 1000.0;
    auto set_up = [&] {
        testing::load(file);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    };
    set_up();
    std::int32_t components = 0;
    std::int32_t info = 0;
    TQNOSC(&components, &info);
    double stoichiometry[8] = {};
    double mass = 0.0;
    TQSTPC(&melt, &constituent, stoichiometry, &mass, &info);
    ASSERT_EQ(set_condition("IA", melt, constituent, 1.0), 0);
    ASSERT_EQ(calculate(), 0);
    const double g_one_mole = testing::result("G");

    struct Case {
        const char* id;
        double amount;         // mol of the melt constituent
        bool as_varied_start;  // given as the start of IA0, then a plain calculation
        double component_one;  // mol of system component 1 beside it
        std::int32_t info;
    };
    const Case cases[] = {
        {"one_mole", 1.0, false, 0.0, 0},
        {"1e68", 1e68, false, 0.0, 0},
        {"1e68_as_varied_start", 1e68, true, 0.0, 0},
        {"1e299", 1e299, false, 0.0, 701},
        {"1e300", 1e300, false, 0.0, 701},
        {"1e308", 1e308, false, 0.0, 701},
        {"1e308_as_varied_start", 1e308, true, 0.0, 701},
        {"1e308_beside_one_mole", 1e308, false, 1.0, 701},
        {"one_mole_beside_1e308", 1.0, false, 1e308, 701},
        {"1e-300", 1e-300, false, 0.0, 704},
        {"zero", 0.0, false, 0.0, 704},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        set_up();
        if (c.as_varied_start) {
            const double vals[2] = {c.amount, 1e7};
            TQCE("IA0", 3, &melt, &constituent, vals, &info);
            ASSERT_EQ(info, 0);
        } else {
            ASSERT_EQ(set_condition("IA", melt, constituent, c.amount), 0);
        }
        if (c.component_one != 0.0) ASSERT_EQ(set_condition("IA", 0, 1, c.component_one), 0);
        const std::uint64_t before = solution_evaluations;
        EXPECT_EQ(calculate(), c.info);
        EXPECT_LE(solution_evaluations - before, 1000U);
        if (c.info != 0) continue;
        EXPECT_NEAR(testing::result("G"), c.amount * g_one_mole, 1e-9 * std::fabs(c.amount * g_one_mole));
        std::vector<double> incoming(static_cast<std::size_t>(components));
        for (std::size_t k = 0; k < incoming.size(); ++k) incoming[k] = c.amount * stoichiometry[k];
        testing::expect_general_certificate(incoming, t);
        const std::vector<double> mu = testing::component_potentials(components);
        testing::expect_no_phase_below({c.id, file, t, 1.0, incoming}, mu);
    }
}

}  // namespace
}  // namespace qv
