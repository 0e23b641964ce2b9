// Ordering by descending key: stability, the re-keying modes and the phase order.
#include "data/loaded_system.hpp"
#include "solver/shared/build_order_index.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "platform/reset_in_place.hpp"
#include "quorvin/tq.h"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {
namespace {

class BuildOrderIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::int32_t info = 0;
        TQINI(&info);
        reset_in_place(equilibrium_results);
        reset_in_place(species_table);
        reset_in_place(stoichiometry_data);
        reset_in_place(derived_composition_data);
        reset_in_place(phase_group_data);
    }
    static void set_keys(int first, const std::vector<double>& keys)
    {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            equilibrium_results.order_key[first + static_cast<int>(i)] = keys[i];
        }
    }
    static std::vector<int> order(int first, int last)
    {
        std::vector<int> o;
        for (int k = first; k <= last; ++k) o.push_back(equilibrium_results.order_index[k]);
        return o;
    }
};

TEST_F(BuildOrderIndexTest, DescendingKeysEqualKeysKeepTheirOrder)
{
    set_keys(3, {3.0, 1.0, 3.0, 2.0, 1.0});
    build_order_index(3, 7, OrderIndex::by_key);
    EXPECT_EQ(order(3, 7), (std::vector<int>{3, 5, 6, 4, 7}));
    EXPECT_EQ(equilibrium_results.order_key[3], 3.0);
    EXPECT_EQ(equilibrium_results.order_key[6], 1.0);
    EXPECT_EQ(equilibrium_results.order_key[7], 1.0);
}

TEST_F(BuildOrderIndexTest, SinglePositionIsOnlySet)
{
    equilibrium_results.order_index[4] = 9;
    build_order_index(4, 4, OrderIndex::by_key);
    EXPECT_EQ(equilibrium_results.order_index[4], 4);
    build_order_index(2, 2, OrderIndex::phase_positions);
    EXPECT_EQ(equilibrium_results.constituent_class[2], 2);
}

TEST_F(BuildOrderIndexTest, ModeOneOrdersByDisplayedAmountThenActivity)
{
    set_keys(4, {0.5, 0.9, 0.7, 1.0});  // activities
    const double amounts[] = {0.0, 2.0, 0.0, 2.0};
    for (int k = 0; k < 4; ++k) equilibrium_results.displayed_amount[4 + k] = amounts[k];
    build_order_index(4, 7, OrderIndex::then_by_amount);
    EXPECT_EQ(order(4, 7), (std::vector<int>{7, 5, 6, 4}));
}

TEST_F(BuildOrderIndexTest, ModeThreeRanksPresentPureSpeciesAndRecordsTheirPhases)
{
    // Species 3..5 with unit weights and G/RT: keys -(w g) = 2, 6, -1e75 (absent).
    const double weight[] = {0.5, 1.0, 1.0};
    const double g[] = {-4.0, -6.0, -50.0};
    const double amount[] = {1.0, 1.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        loaded_system.derived_composition_data.inverse_composition_sum[3 + k] = weight[k];
        equilibrium_results.standard_potential[3 + k] = g[k];
        equilibrium_results.species_amount[3 + k] = amount[k];
        qv::loaded_system.species_table.pure_phase[3 + k] = 10 + k;
        equilibrium_results.order_index[3 + k] = 3 + k;
    }
    build_order_index(3, 5, OrderIndex::condensed_phases);
    EXPECT_EQ(order(3, 5), (std::vector<int>{4, 3, 5}));
    EXPECT_EQ(equilibrium_results.order_key[3], 6.0);
    EXPECT_EQ(equilibrium_results.order_key[5], -1e75);
    // The species at position k is represented by the pure phase of slot k.
    EXPECT_EQ(equilibrium_results.constituent_class[4], 10);
    EXPECT_EQ(equilibrium_results.constituent_class[3], 11);
    EXPECT_EQ(equilibrium_results.constituent_class[5], 12);
}

TEST_F(BuildOrderIndexTest, ModeFivePutsTheGasFirstThenPhasesByAmountAndActivity)
{
    set_keys(1, {1e75, 0.8, 1.0, 1.0});  // gas, then phase activities
    const double phase_amounts[] = {5.0, 1.0, 3.0, 3.0};
    for (int p = 1; p <= 4; ++p) equilibrium_results.displayed_phase_amount[p] = phase_amounts[p - 1];
    build_order_index(1, 4, OrderIndex::mixture_phases);
    EXPECT_EQ(equilibrium_results.constituent_class[1], 1);
    EXPECT_EQ(equilibrium_results.constituent_class[2], 3);
    EXPECT_EQ(equilibrium_results.constituent_class[3], 4);
    EXPECT_EQ(equilibrium_results.constituent_class[4], 2);
}

}  // namespace
}  // namespace qv
