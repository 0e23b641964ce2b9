// The disordered-form test of order/disorder phases, on the Fe-Al bcc phases of a data-file.
#include "data/loaded_system.hpp"
#include "solver/assemblage/is_disordered_order_phase.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "data/data_model.hpp"
#include "models/solution_model_state.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {
namespace {

constexpr int kDisordered = 2;  // BCC_A2, RKMP
constexpr int kOrdered = 3;     // BCC_B2, SUBO of two sublattices of Fe and Al

class IsDisorderedOrderPhase : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::start_clean();
        ASSERT_EQ(testing::read_ascii("order_disorder.dat"), 0);
    }

    // Site fractions of Fe and Al on both sublattices of the SUBO phase.
    static void set_sites(double fe1, double al1, double fe2, double al2)
    {
        auto& y = solution_model_state.site_fraction;
        const int o = phase_table.constituent_offset[kOrdered];
        y(o + 1, 1) = fe1;
        y(o + 2, 1) = al1;
        y(o + 1, 2) = fe2;
        y(o + 2, 2) = al2;
    }
};

TEST_F(IsDisorderedOrderPhase, NoPhaseReadFromAFileHasAnOrderConstituent)
{
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        EXPECT_EQ(phase_table.order_constituent[p], 0) << p;
        EXPECT_EQ(phase_table.formula_unit_mode[p], 0) << p;
        EXPECT_EQ(phase_table.formula_unit_factor[p], 1.0) << p;
    }
    // Without an order constituent neither a filled SUBO phase nor a nearly pure one is disordered.
    set_sites(0.5, 0.5, 0.5, 0.5);
    EXPECT_FALSE(is_disordered_order_phase(kOrdered));
    equilibrium_results.mole_fraction[phase_table.first_constituent[kDisordered]] = 1.0;
    EXPECT_FALSE(is_disordered_order_phase(kDisordered));
}

TEST_F(IsDisorderedOrderPhase, EqualSublatticesAreDisorderedOnlyWithoutAZeroSiteFraction)
{
    loaded_system.phase_table.order_constituent[kOrdered] = loaded_system.phase_table.first_constituent[kOrdered];
    set_sites(0.9, 0.1, 0.2, 0.8);
    EXPECT_TRUE(is_disordered_order_phase(kOrdered));
    set_sites(1.0, 0.0, 0.2, 0.8);
    EXPECT_FALSE(is_disordered_order_phase(kOrdered));
    set_sites(0.9, 0.1, 0.0, 1.0);
    EXPECT_FALSE(is_disordered_order_phase(kOrdered));
    set_sites(0.9, 0.1, 1e-300, 1.0);
    EXPECT_TRUE(is_disordered_order_phase(kOrdered));
}

TEST_F(IsDisorderedOrderPhase, OtherPhasesCompareTheOrderConstituentWithPoint99)
{
    const int j = loaded_system.phase_table.first_constituent[kDisordered] + 1;
    loaded_system.phase_table.order_constituent[kDisordered] = j;
    auto& x = equilibrium_results.mole_fraction;
    x[j] = 0.99;
    EXPECT_TRUE(is_disordered_order_phase(kDisordered));
    x[j] = std::nextafter(0.99, 0.0);
    EXPECT_FALSE(is_disordered_order_phase(kDisordered));
    x[j] = 1.0;
    EXPECT_TRUE(is_disordered_order_phase(kDisordered));
}

}  // namespace
}  // namespace qv
