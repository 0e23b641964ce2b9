// A given volume that no pressure within the limits reaches: the pressure search fails with 711
// once it has solved the limit on the side the volume lies, rather than stepping there again from
// 1 bar over a dozen more equilibria. A system whose phases hold no volume is at 0 dm3 at every
// pressure.
#include <cstdint>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "support/calculation.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::set_condition;

TEST(UnreachableVolume, FailsWith711AtTheCostOfAFewEquilibria)
{
    struct Case {
        const char* id;
        double t;       // K
        double volume;  // dm3
    };
    const Case cases[] = {{"cold", 1000.0, 2500.0}, {"small_volume", 1000.0, 1e-3}, {"hot", 1800.0, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A quadruplet melt and a pure solid, with no volume data.
        testing::load("three_cation_quadruplets.dat");
        ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
        testing::set_incoming_amounts({1.0, 1.0, 2.0});
        ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
        std::uint64_t before = solution_evaluations;
        ASSERT_EQ(calculate(), 0);
        EXPECT_EQ(testing::result("V"), 0.0);
        const std::uint64_t success = solution_evaluations - before;

        ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
        before = solution_evaluations;
        EXPECT_EQ(calculate(), 711);
        // Before, twelve times a success: the plain solve, five trials of the search and nine
        // steps from 1 bar to the lower limit.
        EXPECT_LE(solution_evaluations - before, 7 * success);
    }
}

}  // namespace
}  // namespace qv
