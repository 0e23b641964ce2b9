// A stoichiometric compound alone, every other phase eliminated, at amounts on its own formula:
// the phases then fix only the formula's combination of the component potentials, and the
// dependent components' rows are held by the others. The equilibrium is the compound itself.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::result;

struct CompoundCase {
    const char* id;
    const char* file;
    const char* compound;
    double t;                     // K
    std::vector<double> formula;  // mol of each system component in one mol of the compound
    double g;                     // J/mol, its standard G at t worked by hand from the data-file
    double moles;                 // of the compound given
};

void PrintTo(const CompoundCase& c, std::ostream* os) { *os << c.id; }

// A fresh read with only `compound` entered, at t and 1 bar, and the incoming amounts b.
std::int32_t alone(const CompoundCase& c, const std::vector<double>& b)
{
    testing::load(c.file);
    const std::int32_t p = testing::phase_index(c.compound);
    for (std::int32_t q = 1; q <= testing::phase_count(); ++q) {
        std::int32_t info = 0;
        if (q != p) TQCSP(&q, "ELIMINATED", 10, &info);
        EXPECT_EQ(info, 0) << q;
    }
    EXPECT_EQ(testing::set_condition("T", 0, 0, c.t), 0);
    EXPECT_EQ(testing::set_condition("P", 0, 0, 1.0), 0);
    testing::set_incoming_amounts(b);
    return p;
}

std::vector<double> scaled(const std::vector<double>& formula, double moles)
{
    std::vector<double> b = formula;
    for (double& x : b) x *= moles;
    return b;
}

class CompoundAlone : public ::testing::TestWithParam<CompoundCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(CompoundAlone, IsItsOwnEquilibriumWithItsStandardEnergy)
{
    const CompoundCase& c = GetParam();
    const std::vector<double> b = scaled(c.formula, c.moles);
    const std::int32_t p = alone(c, b);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(result("A", p, 1), c.moles, 1e-12 * c.moles);
    EXPECT_NEAR(result("G"), c.moles * c.g, 1e-9 * std::fabs(c.moles * c.g));
    testing::expect_general_certificate(b, c.t);
    const std::vector<double> mu = testing::component_potentials(static_cast<int>(b.size()));
    double combination = 0.0;
    for (std::size_t k = 0; k < mu.size(); ++k) {
        ASSERT_TRUE(std::isfinite(mu[k])) << "component " << k + 1;
        combination += c.formula[k] * mu[k];
    }
    EXPECT_NEAR(combination, c.g, 1e-9 * std::fabs(c.g));
    testing::expect_no_phase_below({c.id, c.file, c.t, 1.0, b}, mu, {p});
}

// G = a + b T of the data-file's one range.
const CompoundCase kCases[] = {
    // Components Cu, O, S; sulfur absent beside the oxides, oxygen beside the sulfide.
    {"cu2o", "oxysulfide_melt_other_excess_copy.dat", "Cu2O(s)", 900.0, {2.0, 1.0, 0.0}, -170000.0 - 148.0 * 900.0, 1.0},
    {"cuo", "oxysulfide_melt_other_excess_copy.dat", "CuO(s)", 900.0, {1.0, 1.0, 0.0}, -155000.0 - 80.0 * 900.0, 1.0},
    {"cu2s", "oxysulfide_melt_other_excess_copy.dat", "Cu2S(s)", 900.0, {2.0, 0.0, 1.0}, -131000.0 - 194.0 * 900.0, 1.0},
    {"cu2s_a_third", "oxysulfide_melt_other_excess_copy.dat", "Cu2S(s)", 900.0, {2.0, 0.0, 1.0}, -131000.0 - 194.0 * 900.0, 1.0 / 3.0},
    {"cu_one_component", "oxysulfide_melt_other_excess_copy.dat", "Cu(s)", 900.0, {1.0, 0.0, 0.0}, -50.0 * 900.0, 1.0},
    // Components A, B that only occur together: their rows are proportional.
    {"ab", "proportional_rows.dat", "AB(s)", 1000.0, {1.0, 1.0}, -1000.0, 2.5},
    // Components Fe, Ni, O: Fe3O4 without the nickel.
    {"fe3o4", "continuation_fe_ni_o.dat", "Fe3O4(s)", 1000.0, {3.0, 0.0, 4.0}, -1118000.0 - 146.4 * 1000.0, 0.7},
    // Components Na, Al, Cl: all three in NaAlCl4, two rows implied by one.
    {"naalcl4", "salt_join_quadruplets.dat", "NaAlCl4(s)", 800.0, {1.0, 1.0, 4.0}, -1200000.0 + 240.0 * 800.0, 1.0},
    {"naalcl4_tenth", "salt_join_quadruplets.dat", "NaAlCl4(s)", 800.0, {1.0, 1.0, 4.0}, -1200000.0 + 240.0 * 800.0, 0.1},
};

INSTANTIATE_TEST_SUITE_P(Compounds, CompoundAlone, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CompoundCase>& info) { return std::string(info.param.id); });

// Amounts beside the formula, or holding a component the compound lacks, are no equilibrium of
// the compound alone: the balance cannot be solved, however small the miss.
TEST(CompoundAloneOffItsFormula, IsRefused)
{
    struct Off {
        const char* id;
        std::vector<double> amounts;
    };
    const CompoundCase cu2o = kCases[0];
    const Off kOff[] = {
        {"oxygen_short", {2.0, 1.0 - 1e-6, 0.0}},
        {"copper_over", {2.0 + 1e-7, 1.0, 0.0}},
        {"sulfur_in", {2.0, 1.0, 0.1}},
    };
    for (const Off& o : kOff) {
        alone(cu2o, o.amounts);
        EXPECT_EQ(calculate(), 705) << o.id;
    }
    close_all_units();
}

}  // namespace
}  // namespace qv
