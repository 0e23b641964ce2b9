// A fresh start hands a mixture phase of the start basis the amounts of its start composition:
// left at the amount floor, an ideal gas holding most of the hydrogen and oxygen took some thirty
// step-limited iterations to grow back before the equilibrium could settle.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/iteration_work.hpp"

namespace qv {
namespace {

using testing::CertifiedConstituent;

// The data-file's constituents: G = a + b T in J/mol, stoichiometry in C, H, O.
const std::vector<CertifiedConstituent> kCarbonGas = {
    {"GAS", "CO", {1, 0, 1}, -110530.0, -197.66},       {"GAS", "CO2", {1, 0, 2}, -393520.0, -213.79},
    {"GAS", "H2", {0, 2, 0}, 0.0, -130.68},             {"GAS", "H2O", {0, 2, 1}, -241826.0, -188.84},
    {"GAS", "CH4", {1, 4, 0}, -74870.0, -186.25},       {"GAS", "O2", {0, 0, 2}, 0.0, -205.15},
    {"C(graphite)", "C(graphite)", {1, 0, 0}, 0.0, -5.74}, {"C(diamond)", "C(diamond)", {1, 0, 0}, 1895.0, -2.38},
    {"C(glassy)", "C(glassy)", {1, 0, 0}, 4000.0, -6.0},
};

struct StartCase {
    const char* id;
    std::vector<double> amounts;  // mol of C, H, O
    double t;                     // K
};

class GasStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(GasStart, GasBesideGraphiteSettlesInAFewIterations)
{
    const StartCase& c = GetParam();
    testing::load("cho_gas_graphite.dat");
    testing::set_incoming_amounts(c.amounts);
    ASSERT_EQ(testing::set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(testing::calculate(), 0);
    testing::expect_certificate(kCarbonGas, c.amounts, c.t);
    // One assemblage, reached at once; the floor start needed over 30 inner iterations here.
    EXPECT_LE(iteration_work.outer.iteration, 2);
    EXPECT_LE(assemblage_state.inner_iteration, 16);
}

INSTANTIATE_TEST_SUITE_P(Cases, GasStart,
                         ::testing::Values(StartCase{"carbon_rich_hot", {2.0, 1.0, 0.5}, 1200.0},
                                           StartCase{"hydrogen_rich_warm", {1.0, 4.0, 0.5}, 900.0},
                                           StartCase{"oxygen_rich_hot", {1.0, 1.0, 1.5}, 1500.0}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.id; });

}  // namespace
}  // namespace qv
