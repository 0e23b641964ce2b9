// A potential or activity condition on a constituent of a magnetic liquid: the value read back
// is the value given, and the iron potential it fixes is the pure liquid's Gibbs energy with its
// magnetic term plus RT ln a, worked out by hand from the Inden function (gas_liquid_magnetic.dat:
// Fe in LIQUID with Tc 1043 K, beta 2.22, structure factor 0.4; Ni 0.3 and Cr 0.1 mol). The
// condition was once applied without the magnetic term while the activity read back has it.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

// G_mag / RT = ln(beta + 1) f(tau) of the pure constituent, above its Curie temperature.
double inden_above(double t, double tc, double beta, double p)
{
    const double a = 518.0 / 1125.0 + 11692.0 / 15975.0 * (1.0 / p - 1.0);
    const double tau = t / tc;
    const double f = -(std::pow(tau, -5.0) / 10.0 + std::pow(tau, -15.0) / 315.0 + std::pow(tau, -25.0) / 1500.0) / a;
    return std::log(beta + 1.0) * f;
}

struct MagneticCondition {
    const char* label;
    double t;            // K, above Tc
    const char* option;  // AC or MU
    double activity;     // of Fe in LIQUID
};

class MagneticPotentialCondition : public ::testing::TestWithParam<MagneticCondition> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(MagneticPotentialCondition, IsReadBackAndFixesThePotentialWithTheMagneticTerm)
{
    const MagneticCondition& c = GetParam();
    const double rt = kCertificateR * c.t;
    ASSERT_NO_FATAL_FAILURE(load("gas_liquid_magnetic.dat"));
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.3), 0);
    ASSERT_EQ(set_condition("IA", 0, 3, 0.1), 0);
    const std::int32_t liquid = phase_index("LIQUID");
    const std::int32_t fe = constituent_index(liquid, "Fe");
    const double given = std::string(c.option) == "AC" ? c.activity : rt * std::log(c.activity);
    ASSERT_EQ(set_condition(c.option, liquid, fe, given), 0);
    ASSERT_EQ(calculate(), 0);

    EXPECT_NEAR(result("AC", liquid, fe), c.activity, 1e-9 * c.activity);
    EXPECT_NEAR(result("MU", liquid, fe), rt * std::log(c.activity), 1e-6 * rt);
    const double g_liquid = -9000.0 + 290.0 * c.t - 46.0 * c.t * std::log(c.t);
    const double expected = g_liquid + rt * inden_above(c.t, 1043.0, 2.22, 0.4) + rt * std::log(c.activity);
    EXPECT_NEAR(result("MU", 0, 1), expected, 1e-6 * rt);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, MagneticPotentialCondition,
    ::testing::Values(MagneticCondition{"activity_0_2_at_1200K", 1200.0, "AC", 0.2},
                      MagneticCondition{"activity_0_5_at_1200K", 1200.0, "AC", 0.5},
                      MagneticCondition{"activity_0_2_at_1800K", 1800.0, "AC", 0.2},
                      MagneticCondition{"potential_of_activity_0_3_at_1300K", 1300.0, "MU", 0.3}),
    [](const ::testing::TestParamInfo<MagneticCondition>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::testing
