// A stream's composition of a mixture phase turned into fractions and molar properties.
#include "solver/evaluate_given_phase_composition.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "../data/datafile_test_support.hpp"
#include "data/data_model.hpp"
#include "interface/calculation_control.hpp"
#include "solver/equilibrium_results.hpp"
#include "solver/result_work.hpp"
#include "solver/system_totals.hpp"

namespace qv {
namespace {

TEST(EvaluateGivenPhaseComposition, IdealLiquidOfGivenAmounts)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("minimiser_eutectic.dat"), 0);
    auto& cc = calculation_control;
    cc.temperature = 900.0;
    cc.pressure = 1.0;
    cc.rt = 8.31451 * 900.0;
    evaluation_state.evaluation_temperature = 900.0;
    evaluation_state.evaluation_pressure = 1.0;
    const int p = 2;  // the liquid, behind the empty gas slot
    const int f = phase_table.first_constituent[p];
    auto& er = equilibrium_results;
    er.mole_fraction[f] = 1.0;      // mol of A(l)
    er.mole_fraction[f + 1] = 3.0;  // mol of B(l)
    er.phase_driving_force[p] = 4.0;
    evaluate_given_phase_composition(p);
    EXPECT_DOUBLE_EQ(er.mole_fraction[f], 0.25);
    EXPECT_DOUBLE_EQ(er.mole_fraction[f + 1], 0.75);
    EXPECT_EQ(er.phase_driving_force[p], 4.0);
    // Both liquids have G = 0: the molar G/RT is the ideal mixing term, H is 0.
    const double mixing = 0.25 * std::log(0.25) + 0.75 * std::log(0.75);
    EXPECT_NEAR(result_work.phase_molar_property(p, kPropertyG), mixing, 1e-9);
    EXPECT_NEAR(result_work.phase_molar_property(p, kPropertyH), 0.0, 1e-7);
}

}  // namespace
}  // namespace qv
