// Ideal gases beside pure phases at incoming amounts in the exact proportion of one gas species
// (C:O = 1:1 or 1:2, H:O = 2:1): the start basis then leaves a basis species at amount 0, and the
// start balances the gas from the potentials instead. A fresh calculation there must reach the
// state a continuation from a neighbouring proportion reaches, with the same phases, and pass
// the certificate, in a few inner iterations: a start against the balance (CO and CO2 at equal
// fractions at C:O = 1:1) took 45 to 84 of them, each step held short while the balance was
// restored. The balanced start is the answer there (graphite joined at once where it is
// stable), so the iterations only confirm it: traces raised to the amount floor put it off the
// balance again (4 inner iterations at C:O = 1:1, 20 for pure CO2). The start itself takes a
// few Newton steps: the row at total 0 starts where its terms balance, and a row whose terms have
// one sign is held by the pure phase that enters it with the other.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solver/shared/iteration_work.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::expect_general_certificate;
using testing::load;
using testing::result;
using testing::set_condition;
using testing::set_incoming_amounts;

constexpr double kR = testing::kCertificateR;
// Inner iterations of a fresh calculation at these proportions: the step from the start and the
// one that confirms it, and one to spare.
constexpr int kFewInnerIterations = 3;
// Residual evaluations of the balanced start, all its solves together: from a fixed trace share
// of the basis constituent at amount 0, steam at 3000 K (2 % O2) took 9.
constexpr int kFewBalanceSteps = 5;
// Where graphite, supersaturated at the start share, is tried and leaves again (CO beside H2 at
// 1200 K), the two solves together; 16 from the fixed share.
constexpr int kBalanceStepsAfterATry = 9;

struct DegenerateCase {
    const char* id;
    const char* file;
    double t;                        // K
    std::vector<double> amounts;     // mol of each system component, in a species' proportion
    std::vector<double> neighbour;   // a proportion nearby, continued from
    std::int32_t pure_phase;         // the phase whose presence must agree (a pure condensed one)
    int balance_steps = kFewBalanceSteps;  // at most, in the balanced start
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.id; }

const DegenerateCase kCases[] = {
    // At 1200 and 1600 K graphite holds a little of the carbon (CO2 beside CO), at 900 K much.
    {"carbon_monoxide_900K", "co_gas_graphite.dat", 900.0, {1.0, 1.0}, {1.01, 1.0}, 2},
    {"carbon_monoxide_1200K", "co_gas_graphite.dat", 1200.0, {1.0, 1.0}, {0.99, 1.0}, 2},
    {"carbon_monoxide_1600K", "co_gas_graphite.dat", 1600.0, {1.0, 1.0}, {1.01, 1.0}, 2},
    {"carbon_monoxide_from_oxygen_side", "co_gas_graphite.dat", 1600.0, {1.0, 1.0}, {0.98, 1.0}, 2},
    // Exactly CO2: graphite absent, the gas holds traces of CO and O2.
    {"carbon_dioxide_900K", "co_gas_graphite.dat", 900.0, {1.0, 2.0}, {1.0, 2.01}, 2},
    {"carbon_dioxide_1200K", "co_gas_graphite.dat", 1200.0, {1.0, 2.0}, {1.0, 2.01}, 2},
    {"carbon_dioxide_1600K", "co_gas_graphite.dat", 1600.0, {1.0, 2.0}, {0.99, 2.0}, 2},
    // C:H:O = 1:2:1 and 1:4:1, CO beside H2: the gas alone at 1200 K, graphite beside it at 1000 K.
    {"monoxide_and_hydrogen_1200K", "cho_gas_graphite.dat", 1200.0, {1.0, 2.0, 1.0}, {1.01, 2.0, 1.0}, 2,
     kBalanceStepsAfterATry},
    {"methane_and_monoxide_1000K", "cho_gas_graphite.dat", 1000.0, {1.0, 4.0, 1.0}, {1.0, 4.0, 1.01}, 2},
    // Exactly H2O: steam that dissociates, and at 300 K liquid water with its vapour.
    {"steam_1500K", "ho_gas_liquid_water.dat", 1500.0, {2.0, 1.0}, {2.01, 1.0}, 2},
    {"steam_3000K", "ho_gas_liquid_water.dat", 3000.0, {2.0, 1.0}, {1.99, 1.0}, 2},
    // All liquid, whose potentials come from a neighbour holding a trace of gas beside the water:
    // continued from it onto the water's own composition, the phase rule leaves room for one
    // phase, and the gas must go, not the water (which the gas took 30 inner iterations to hold).
    {"water_300K", "ho_gas_liquid_water.dat", 300.0, {2.0, 1.0}, {2.01, 1.0}, 2},
    {"water_and_hydrogen_300K", "ho_gas_liquid_water.dat", 300.0, {3.0, 1.0}, {3.01, 1.0}, 2},
    // CO beside O2 with CO2 dormant: at C:O = 1:1 the gas holds its O2 only beside graphite of
    // twice that amount (1e-45 to 1e-12 mol), and alone only at no O2 at all, which the balance
    // approaches by a factor of e a step (80 to 109 inner iterations after it).
    {"monoxide_dormant_dioxide_900K", "ideal_gas_pure_solids.dat", 900.0, {1.0, 1.0}, {1.01, 1.0}, 2},
    {"monoxide_dormant_dioxide_1200K", "ideal_gas_pure_solids.dat", 1200.0, {1.0, 1.0}, {0.99, 1.0}, 2},
    {"monoxide_dormant_dioxide_1600K", "ideal_gas_pure_solids.dat", 1600.0, {1.0, 1.0}, {1.01, 1.0}, 2},
    {"monoxide_dormant_dioxide_3000K", "ideal_gas_pure_solids.dat", 3000.0, {1.0, 1.0}, {0.99, 1.0}, 2},
};

struct Reached {
    double g = 0.0;                  // J
    std::vector<double> potentials;  // J/mol, per component
    double pure_amount = 0.0;        // mol
};

Reached reached(const DegenerateCase& c)
{
    Reached r;
    r.g = result("G", 0, 0);
    for (std::size_t k = 1; k <= c.amounts.size(); ++k) r.potentials.push_back(result("MU", 0, static_cast<std::int32_t>(k)));
    r.pure_amount = result("A", c.pure_phase, 0);
    return r;
}

class DegenerateRatioStart : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateRatioStart, FreshEqualsContinuationFromANeighbour)
{
    const DegenerateCase& c = GetParam();
    const double rt = kR * c.t;
    load(c.file);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    set_incoming_amounts(c.amounts);
    ASSERT_EQ(calculate(), 0);
    EXPECT_LE(iteration_work.inner_iterations_taken, kFewInnerIterations);
    EXPECT_GE(iteration_work.balance_steps_taken, 1) << "the start was not balanced";
    EXPECT_LE(iteration_work.balance_steps_taken, c.balance_steps);
    expect_general_certificate(c.amounts, c.t);
    const Reached fresh = reached(c);

    load(c.file);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    set_incoming_amounts(c.neighbour);
    ASSERT_EQ(calculate(), 0);
    set_incoming_amounts(c.amounts);
    ASSERT_EQ(calculate(true), 0);
    expect_general_certificate(c.amounts, c.t);
    const Reached continued = reached(c);

    EXPECT_NEAR(fresh.g, continued.g, 1e-9 * rt);
    for (std::size_t k = 0; k < fresh.potentials.size(); ++k) {
        EXPECT_NEAR(fresh.potentials[k], continued.potentials[k], 1e-7 * rt) << "component " << k + 1;
    }
    EXPECT_EQ(fresh.pure_amount > 0.0, continued.pure_amount > 0.0);
    EXPECT_NEAR(fresh.pure_amount, continued.pure_amount, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, DegenerateRatioStart, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DegenerateCase>& i) { return std::string(i.param.id); });

}  // namespace
}  // namespace qv
