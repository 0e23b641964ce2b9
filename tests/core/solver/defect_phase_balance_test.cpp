// A defect compound (defect_compound.dat: DEFECT of A and B around x_B = 0.5, range 1/c = 0.25,
// beside pure A(s)) holds only what came in, and only within its range. Outside it (its pure ends
// included) the phase carries a large value that stands for its absence: amounts that only the
// phase there could hold have no equilibrium and end with 705, whatever the temperature and
// whether A(s) may take the A. B(d) once started at the reference composition although B was
// absent and kept 1.07 mol of it (INFO 0); above x_B = 0.75 most calculations gave 701 while a
// few reported the phase with G near 1e9 J. Inside the range the values are worked out by hand:
// at the reference composition G = n G_AB (no defect energy there).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

constexpr std::int32_t kUnheld = 705;

struct DefectCase {
    FileState state;
    bool solid_entered;  // A(s) may form
    std::int32_t info;   // 0 or kUnheld
    double g;            // J, by hand, for info 0
};

class DefectPhaseBalance : public ::testing::TestWithParam<DefectCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(DefectPhaseBalance, HoldsTheIncomingAmountsWithinItsRangeOrFails)
{
    const DefectCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load_state(c.state));
    if (!c.solid_entered) {
        std::int32_t solid = phase_index("A(s)");
        std::int32_t info = 0;
        TQCSP(&solid, "ELIMINATED", 10, &info);
        ASSERT_EQ(info, 0);
    }
    ASSERT_EQ(calculate(), c.info);
    if (c.info != 0) return;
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

INSTANTIATE_TEST_SUITE_P(
    Points, DefectPhaseBalance,
    ::testing::Values(
        DefectCase{{"alone_no_B_at_1500K", "defect_compound.dat", 1500.0, 1.0, {1.0, 0.0}}, false, kUnheld, 0.0},
        DefectCase{{"alone_no_B_at_800K", "defect_compound.dat", 800.0, 1.0, {1.0, 0.0}}, false, kUnheld, 0.0},
        DefectCase{{"alone_below_the_range_at_500K", "defect_compound.dat", 500.0, 1.0, {0.835, 0.263}}, false, kUnheld, 0.0},
        DefectCase{{"alone_above_the_range_at_407K", "defect_compound.dat", 407.0, 1.0, {0.11464, 0.858098}}, false, kUnheld, 0.0},
        DefectCase{{"alone_no_A_at_1000K", "defect_compound.dat", 1000.0, 1.0, {0.0, 1.0}}, false, kUnheld, 0.0},
        // A(s) holds no B: above x_B = 0.75 only the phase outside its range could hold it.
        DefectCase{{"above_the_range_at_374K", "defect_compound.dat", 374.0, 1.0, {0.06, 0.92}}, true, kUnheld, 0.0},
        DefectCase{{"above_the_range_at_1524K", "defect_compound.dat", 1524.0, 1.0, {0.2165, 0.7835}}, true, kUnheld, 0.0},
        DefectCase{{"above_the_range_at_2896K", "defect_compound.dat", 2896.0, 0.01, {0.05, 0.7}}, true, kUnheld, 0.0},
        DefectCase{{"just_above_the_range_at_500K", "defect_compound.dat", 500.0, 1.0, {0.249999, 0.750001}}, true, kUnheld, 0.0},
        DefectCase{{"no_A_at_1000K", "defect_compound.dat", 1000.0, 1.0, {0.0, 2.0}}, true, kUnheld, 0.0},
        DefectCase{{"reference_composition_at_1000K", "defect_compound.dat", 1000.0, 1.0, {1.0, 1.0}}, false, 0,
                   2.0 * -10000.0}),
    [](const ::testing::TestParamInfo<DefectCase>& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv::testing
