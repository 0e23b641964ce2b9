// A quadruplet melt whose composition refresh at convergence cannot weigh its absent
// quadruplets: the calculation reports the converged melt, not a success with every amount zero.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"

namespace qv::testing {
namespace {

class QuadrupletRefresh : public ::testing::Test {
protected:
    void TearDown() override { close_all_units(); }
};

void set_point(double t, const std::vector<double>& amounts)
{
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), amounts[k]), 0);
    }
}

TEST_F(QuadrupletRefresh, AConvergedMeltIsReportedWithItsAmounts)
{
    const std::vector<double> amounts = {0.54759350888731595, 0.71561750747156483, 0.98186939805004869};
    constexpr double kT = 435.975013;
    start_clean();
    ASSERT_EQ(read_ascii("three_cation_quadruplets.dat"), 0);
    set_point(kT, amounts);
    ASSERT_EQ(calculate(), 0);
    const double fresh = result("G", 0, 0);
    double held = 0.0;
    for (std::int32_t p = 1; p <= phase_count(); ++p) held += result("A", p, 0);
    EXPECT_GT(held, 0.0);
    // G is the incoming amounts times the component potentials.
    double sum = 0.0;
    double scale = 0.0;
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        const double term = amounts[k] * result("MU", 0, static_cast<std::int32_t>(k + 1));
        sum += term;
        scale += std::fabs(term);
    }
    ASSERT_GT(scale, 0.0);
    EXPECT_NEAR(fresh, sum, 1e-8 * scale);

    // The same equilibrium reached along another way: continued from a warmer melt.
    start_clean();
    ASSERT_EQ(read_ascii("three_cation_quadruplets.dat"), 0);
    set_point(900.0, amounts);
    ASSERT_EQ(calculate(), 0);
    for (double t = 800.0; t > kT; t -= 100.0) {
        set_point(t, amounts);
        ASSERT_EQ(calculate(true), 0) << t;
    }
    set_point(kT, amounts);
    ASSERT_EQ(calculate(true), 0);
    EXPECT_NEAR(result("G", 0, 0), fresh, 1e-7 * std::fabs(fresh));
}

}  // namespace
}  // namespace qv::testing
