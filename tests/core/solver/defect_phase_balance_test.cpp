// A defect compound (defect_compound.dat: DEFECT of A and B around x_B = 0.5, range 1/c = 0.25)
// holds only what came in. With A(s) eliminated and no B, the phase can only sit at its pure A
// end, where its potentials carry the large value 1e5 RT: B(d) once started at the reference
// composition although B was absent and kept 1.07 mol of it. The values are worked out by hand:
// at a pure end G = n (G_A(d) + 1e5 RT), at the reference composition G = n G_AB (no defect
// energy there); outside the range the phase takes the large value as at its ends.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

struct DefectCase {
    FileState state;
    double g;  // J, by hand
};

class DefectPhaseBalance : public ::testing::TestWithParam<DefectCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(DefectPhaseBalance, HoldsTheIncomingAmountsWithItsOwnEnergy)
{
    const DefectCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load_state(c.state));
    std::int32_t solid = phase_index("A(s)");
    std::int32_t info = 0;
    TQCSP(&solid, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(calculate(), 0);
    const std::int32_t defect = phase_index("DEFECT");
    const double a = c.state.amounts[0];
    const double b = c.state.amounts[1];
    EXPECT_NEAR(result("A", defect, constituent_index(defect, "A(d)")), a, 1e-9 * (a + b));
    EXPECT_NEAR(result("A", defect, constituent_index(defect, "B(d)")), b, 1e-9 * (a + b));
    EXPECT_NEAR(result("A", defect, constituent_index(defect, "AB")), 0.0, 1e-12);
    const double rt = kCertificateR * c.state.t;
    EXPECT_NEAR(result("G"), c.g, 1e-6 * rt * (a + b) + 1e-12 * std::fabs(c.g));
    const std::vector<double> mu = component_potentials(2);
    EXPECT_NEAR(result("G"), a * mu[0] + b * mu[1], 1e-6 * rt * (a + b) + 1e-12 * std::fabs(c.g));
}

constexpr double kLarge = 1e5;  // the value / RT of a defect phase where it does not extend

INSTANTIATE_TEST_SUITE_P(
    Points, DefectPhaseBalance,
    ::testing::Values(
        DefectCase{{"no_B_at_1500K", "defect_compound.dat", 1500.0, 1.0, {1.0, 0.0}}, -10000.0 + kLarge * kCertificateR * 1500.0},
        DefectCase{{"no_B_at_800K", "defect_compound.dat", 800.0, 1.0, {1.0, 0.0}}, -10000.0 + kLarge * kCertificateR * 800.0},
        DefectCase{{"outside_the_range_at_500K", "defect_compound.dat", 500.0, 1.0, {0.835, 0.263}},
                   (0.835 + 0.263) * (-10000.0 + kLarge * kCertificateR * 500.0) +
                       kCertificateR * 500.0 * (0.835 * std::log(0.835 / 1.098) + 0.263 * std::log(0.263 / 1.098))},
        DefectCase{{"reference_composition_at_1000K", "defect_compound.dat", 1000.0, 1.0, {1.0, 1.0}}, 2.0 * -10000.0}),
    [](const ::testing::TestParamInfo<DefectCase>& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv::testing
