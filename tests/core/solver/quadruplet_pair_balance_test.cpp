// A present quadruplet phase reports pairs that hold what its quadruplets hold. In
// quadruplet_liquid.dat the pairs FeO1.5 and FeS1.5 sit on one anion site each while their
// formulas hold 1.5 anions, so the quadruplet Fe+3 Fe+3 / O-2 S-2 holds more per mole than its
// coordination numbers count; the pairs' product distribution then missed up to 0.3 % of the iron,
// oxygen and sulphur that came in, growing with the temperature. Each point is certified from the
// reported results: the amounts summed with their TQSTPC stoichiometries give the incoming
// amounts, present constituents lie on the component potentials, and G is their sum.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

class QuadrupletPairBalance : public ::testing::TestWithParam<FileState> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(QuadrupletPairBalance, ReportedPairsHoldTheIncomingAmounts)
{
    const FileState& s = GetParam();
    ASSERT_NO_FATAL_FAILURE(load_state(s));
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(s.amounts, s.t);
}

INSTANTIATE_TEST_SUITE_P(
    Points, QuadrupletPairBalance,
    ::testing::Values(FileState{"melt_at_1554K", "quadruplet_liquid.dat", 1554.0, 1.0, {1.216, 0.2467, 1.454}},
                      FileState{"melt_at_1000K", "quadruplet_liquid.dat", 1000.0, 1.0, {0.698, 0.07, 0.704}},
                      FileState{"oxygen_rich_melt_at_1300K", "quadruplet_liquid.dat", 1300.0, 1.0, {1.0, 0.9, 0.4}},
                      FileState{"sulphur_rich_melt_at_1750K", "quadruplet_liquid.dat", 1750.0, 1.0, {0.8, 0.05, 1.1}}),
    [](const ::testing::TestParamInfo<FileState>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::testing
