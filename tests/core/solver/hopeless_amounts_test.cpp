// Incoming amounts that no non-negative amounts of the phases' constituents hold: the calculation
// fails with INFO 701, as the search through every trial assemblage ends, but after the first
// trial assemblages rather than all of them.
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv
