// Exchange of the state of two sublattice phases of one constituent layout.
#include "solver/assemblage/swap_phases.hpp"

#include <gtest/gtest.h>

#include "support/assemblage_fixture.hpp"
#include "data/derived_data.hpp"
#include "models/solution_model_state.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// Three phases of `model`, each of two constituents on sublattices of 1 and 2 members.
void three_sublattice_phases(const char* model)
{
    reset_assemblage_records(2);
    for (int p = 1; p <= 3; ++p) {
        add_solution(model, 2);
        set_sublattices(p, {1.0, 1.0}, {1, 2});
        loaded_system.phase_evaluation_flags.multi_sublattice_flag[p] = true;
        assemblage_state.phase_factor[p] = 10.0 * p;
    }
    auto& y = solution_model_state.site_fraction;
    for (int p = 1; p <= 3; ++p) {
        const int o = phase_table.constituent_offset[p];
        y(o + 1, 1) = 1.0;
        y(o + 1, 2) = 0.1 * p;
        y(o + 2, 2) = 1.0 - 0.1 * p;
    }
}

TEST(SwapPhases, IonicPhasesExchangeTheirPhaseFactorsAndSiteFractions)
{
    three_sublattice_phases(" SUBI ");
    auto& as = assemblage_state;
    as.active_count = 2;
    as.phase_list[1] = 3;  // a phase of neither side keeps its entry
    as.phase_list[2] = 1;
    swap_phases(1, 2);
    EXPECT_EQ(as.phase_list[1], 3);
    EXPECT_EQ(as.phase_list[2], 2);
    EXPECT_EQ(as.phase_factor[1], 20.0);
    EXPECT_EQ(as.phase_factor[2], 10.0);
    EXPECT_EQ(as.phase_factor[3], 30.0);
    const auto& y = solution_model_state.site_fraction;
    const int o1 = phase_table.constituent_offset[1];
    const int o2 = phase_table.constituent_offset[2];
    const int o3 = phase_table.constituent_offset[3];
    EXPECT_DOUBLE_EQ(y(o1 + 1, 2), 0.2);
    EXPECT_DOUBLE_EQ(y(o1 + 2, 2), 0.8);
    EXPECT_DOUBLE_EQ(y(o2 + 1, 2), 0.1);
    EXPECT_DOUBLE_EQ(y(o2 + 2, 2), 0.9);
    EXPECT_DOUBLE_EQ(y(o3 + 1, 2), 0.3);
}

TEST(SwapPhases, OtherSublatticePhasesKeepTheirPhaseFactors)
{
    three_sublattice_phases(" SUBL ");
    swap_phases(1, 2);
    EXPECT_EQ(assemblage_state.phase_factor[1], 10.0);
    EXPECT_EQ(assemblage_state.phase_factor[2], 20.0);
    const int o1 = phase_table.constituent_offset[1];
    EXPECT_DOUBLE_EQ(solution_model_state.site_fraction(o1 + 1, 2), 0.2);
}

}  // namespace
}  // namespace qv
