// A phase added to a full assemblage displaces the phase its composition uses up first. On the
// Na-Al-Cl salt join, short of chloride, the melt beside both metals gives way to the gas near
// 1700 K: the gas, added beside melt, Na(s) and Al(s), must take the melt's place. Displacing a
// metal instead left amounts only a negative one could balance, and every trial after it failed
// (INFO 701). Each state is checked by the certificate and against the continuation from 40 K
// above, where the fresh calculation always found the gas.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::FileState;
using testing::kCertificateR;
using testing::result;
using testing::set_condition;

const std::vector<double> kChlorideShort = {1.1181380420383733, 1.3120241927679042, 0.99174037400783677};

TEST(PhaseRuleExchange, TheGasTakesTheMeltsPlaceBesideBothMetals)
{
    const FileState cases[] = {
        {"just above the change", "salt_join_quadruplets.dat", 1701.708426637779, 0.95951032432184247, kChlorideShort},
        {"1709 K", "salt_join_quadruplets.dat", 1709.0, 0.95951032432184247, kChlorideShort},
        {"1717 K", "salt_join_quadruplets.dat", 1717.0, 0.95951032432184247, kChlorideShort},
        {"1725 K", "salt_join_quadruplets.dat", 1725.0, 0.95951032432184247, kChlorideShort},
    };
    for (const FileState& s : cases) {
        SCOPED_TRACE(s.label);
        const double rt = kCertificateR * s.t;
        // The neighbour: fresh 40 K above, then continued down to the case.
        ASSERT_NO_FATAL_FAILURE(testing::load_state(s));
        ASSERT_EQ(set_condition("T", 0, 0, s.t + 40.0), 0);
        ASSERT_EQ(calculate(), 0);
        ASSERT_EQ(set_condition("T", 0, 0, s.t), 0);
        ASSERT_EQ(calculate(true), 0);
        const double continued = result("G");

        ASSERT_NO_FATAL_FAILURE(testing::load_state(s));
        ASSERT_EQ(calculate(), 0);
        EXPECT_NEAR(result("G"), continued, 1e-9 * rt);
        EXPECT_GT(result("A", testing::phase_index("GAS")), 0.0);
        EXPECT_EQ(result("A", testing::phase_index("SALT")), 0.0);
        testing::expect_general_certificate(s.amounts, s.t);
        const std::vector<double> mu = testing::component_potentials(3);
        testing::expect_no_phase_below(s, mu);
    }
}

}  // namespace
}  // namespace qv
