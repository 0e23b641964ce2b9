// The volume of a liquid whose only pressure term is in its interaction parameter, and of the same
// liquid without it: the pressure steps of the result step against the closed form.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::expect_certificate;
using testing::load;
using testing::result;
using testing::set_condition;
using testing::set_incoming_amounts;

constexpr double kR = testing::kCertificateR;
constexpr double kT = 1000.0;
constexpr double kP = 11.0;  // bar
constexpr double kXa = 0.3;

const std::vector<testing::CertifiedConstituent> kLiquid = {{"LIQUID", "A(l)", {1.0, 0.0}},
                                                             {"LIQUID", "B(l)", {0.0, 1.0}}};

struct PressureCase {
    std::string file;
    double w_per_bar;  // J/bar: dW/dP of W = -5000 J + (P - 1 bar) dW/dP
};

std::ostream& operator<<(std::ostream& os, const PressureCase& c) { return os << c.file; }

class LiquidVolume : public ::testing::TestWithParam<PressureCase> {};

// One mole, x_A = 0.3, 1000 K, 11 bar: G = RT (x ln x + ...) + x_A x_B W(P) and
// V = x_A x_B dW/dP, 1 J/bar being 0.01 dm3; without a pressure term V is exactly 0.
TEST_P(LiquidVolume, IsTheInteractionsPressureDerivative)
{
    const PressureCase& c = GetParam();
    load(c.file);
    set_incoming_amounts({kXa, 1.0 - kXa});
    ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    ASSERT_EQ(set_condition("P", 0, 0, kP), 0);
    ASSERT_EQ(calculate(), 0);
    const double xb = 1.0 - kXa;
    const double w = -5000.0 + (kP - 1.0) * c.w_per_bar;
    const double g = kR * kT * (kXa * std::log(kXa) + xb * std::log(xb)) + kXa * xb * w;
    EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g));
    const double v = kXa * xb * c.w_per_bar * 0.01;
    if (c.w_per_bar == 0.0) {
        EXPECT_EQ(result("V"), 0.0);
    } else {
        EXPECT_NEAR(result("V"), v, 1e-6 * v);
    }
    expect_certificate(kLiquid, {kXa, xb}, kT);
}

INSTANTIATE_TEST_SUITE_P(Liquids, LiquidVolume,
                         ::testing::Values(PressureCase{"pressure_dependent_liquid.dat", 2.0},
                                           PressureCase{"pressure_independent_liquid.dat", 0.0}),
                         [](const ::testing::TestParamInfo<PressureCase>& info) {
                             return info.param.w_per_bar == 0.0 ? std::string("without_pressure_term")
                                                                : std::string("with_pressure_term");
                         });

}  // namespace
}  // namespace qv
