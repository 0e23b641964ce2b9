// A plain calculation either reports a state that holds the incoming amounts, or fails with 705
// (714 where the water model has no liquid water, so that its phases take no part).
// The minimiser once stopped where its steps of the potentials settled while the amounts still
// missed the balance (a defect compound near its reference composition, 4e-6 of the amounts), and
// a result whose iterations ended short of convergence was reported with the balance missed by
// up to 7e-4 (a salt solution of almost no water, a quadruplet melt that crept to its slow end).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

struct BalanceCase {
    FileState state;
    bool solvable;  // a converging minimiser reaches the equilibrium
    std::int32_t failure = 705;
};

class ResultMassBalance : public ::testing::TestWithParam<BalanceCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(ResultMassBalance, HoldsTheIncomingAmountsOrFails)
{
    const BalanceCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load_state(c.state));
    const std::int32_t info = calculate();
    if (c.solvable) ASSERT_EQ(info, 0);
    if (info != 0) {
        EXPECT_EQ(info, c.failure);
        return;
    }
    expect_general_certificate(c.state.amounts, c.state.t);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ResultMassBalance,
    ::testing::Values(BalanceCase{{"defect_compound_near_reference", "defect_compound.dat", 406.9, 0.08, {1.44, 0.67}}, true},
                      BalanceCase{{"salt_solution_without_water", "aqueous_water.dat", 629.04, 1.02, {0.01, 1.25, 0.485}}, false, 714},
                      BalanceCase{{"quadruplet_melt_slow_end", "three_cation_quadruplets.dat", 651.25187706158704,
                                   1.324484330189007, {1.7033445476961224, 0.72658929186954391, 0.81235686396868967}},
                                  false}),
    [](const ::testing::TestParamInfo<BalanceCase>& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv::testing
