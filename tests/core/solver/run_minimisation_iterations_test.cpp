// The minimisation loop on hand-prepared states, against closed-form equilibria.
#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "solver/iterations/run_minimisation_iterations.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "support/assemblage_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// A prepared minimisation as the driver leaves it: one component row per component, the
// given constituents as basis species, every constituent a start candidate.
void prepare_rows(std::initializer_list<double> totals, std::initializer_list<int> basis)
{
    auto& as = assemblage_state;
    int k = 0;
    for (double b : totals) {
        ++k;
        as.row_value[k] = b;
        as.basis_amount[k] = b;
    }
    k = 0;
    for (int s : basis) as.basis_species[++k] = s;
    auto& c = loaded_system.system_counts;
    c.first_component_slot = c.species_count + 1;
    c.last_component_slot = c.species_count + c.component_count;
    if (c.first_condensed_constituent == 0) c.first_condensed_constituent = c.species_count + 1;
    c.condensed_group = c.mixture_phase_count + 1;
    loaded_system.phase_table.first_constituent[c.condensed_group] = c.first_condensed_constituent;
    loaded_system.phase_table.constituent_offset[c.condensed_group] = c.first_condensed_constituent - 1;
    loaded_system.phase_table.last_constituent[c.condensed_group] = c.species_count;
    loaded_system.phase_table.last_gibbs_constituent[c.condensed_group] = c.species_count;
    loaded_system.phase_table.last_model_constituent[c.condensed_group] = c.species_count;
    c.mixture_constituent_count = c.mixture_phase_count > 0 ? loaded_system.phase_table.last_constituent[c.mixture_phase_count] : 0;
    auto& mw = minimiser_work;
    mw.free_component_count = c.component_count;
    mw.largest_amount = 1.0;
    mw.smallest_amount = 1e-3;
    for (int j = 1; j <= c.species_count; ++j) {
        mw.constituent_bound[j] = 1e75;
        double sum = 0.0;
        for (int r = 1; r <= c.component_count; ++r) sum += as.a(j, r);
        loaded_system.derived_composition_data.inverse_composition_sum[j] = sum > 0.0 ? 1.0 / sum : 0.0;
        equilibrium_results.order_index[j] = j;
    }
    for (int p = 1; p <= c.mixture_phase_count; ++p) assemblage_state.phase_factor[p] = 1.0;
}

// Mass balance of every row, relative to its total; the potentials are checked by each case's
// closed form.
void expect_mass_balance(double tolerance)
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    for (int k = 1; k <= as.row_count; ++k) {
        double s = 0.0;
        for (int j = 1; j <= system_counts.species_count; ++j) s += er.species_amount[j] * as.a(j, k);
        EXPECT_NEAR(s, as.row_value[k], tolerance * std::fabs(as.row_value[k])) << "row " << k;
    }
}

TEST(RunMinimisationIterations, DissociatingIdealSolutionMatchesItsEquilibriumConstant)
{
    // A2 = 2 A with G(A)/RT = 0 and G(A2)/RT = -2: x_A^2 / x_A2 = exp(-2).
    reset_assemblage_records(1);
    const int p = add_solution(" IDMX ", 2);
    set_species(1, {1.0}, 0.0);
    set_species(2, {2.0}, -2.0);
    phase_status.phase_state[p] = PhaseClass::candidate;
    prepare_rows({1.0}, {1});
    auto& er = equilibrium_results;
    er.species_amount[1] = 0.5;
    er.species_amount[2] = 0.25;
    er.phase_amount[p] = 0.75;
    er.mole_fraction[1] = 0.5 / 0.75;
    er.mole_fraction[2] = 0.25 / 0.75;
    run_minimisation_iterations(StepStart::fresh);
    EXPECT_FALSE(calculation_control.calculation_code.failed());
    const double k = std::exp(-2.0);
    const double x_a = (-k + std::sqrt(k * k + 4.0 * k)) / 2.0;
    EXPECT_NEAR(er.mole_fraction[1], x_a, 1e-7);
    EXPECT_NEAR(er.species_amount[1] + 2.0 * er.species_amount[2], 1.0, 1e-8);
    // Equal potentials: mu(A2) = 2 mu(A).
    EXPECT_NEAR(er.species_potential[2], 2.0 * er.species_potential[1], 1e-5);
}

struct CarbonateCase {
    const char* id;
    double co2_total;        // mol of the CO2 component (1 mol of the CaO component)
    double expected_caco3;   // mol
    double expected_gas;     // mol
};

class CarbonateDecomposition : public ::testing::TestWithParam<CarbonateCase> {};

TEST_P(CarbonateDecomposition, PurePhaseAppearsAndTheSurplusStaysInTheGas)
{
    // Components CaO and CO2; gas CO2, pure CaO and CaCO3. The decomposition
    // CaCO3 = CaO + CO2 has dG/RT = -2 - 1 + 3.5 = 0.5 > 0, so CaCO3 takes all the CaO.
    const CarbonateCase& c = GetParam();
    reset_assemblage_records(2);
    const int gas = add_solution(" IDMX ", 1);
    set_species(1, {0.0, 1.0}, -1.0);
    phase_status.phase_state[gas] = PhaseClass::candidate;
    loaded_system.system_counts.gas_constituent_count = 1;
    add_pure_phase({1.0, 0.0}, -2.0);  // CaO, slot 2
    add_pure_phase({1.0, 1.0}, -3.5);  // CaCO3, slot 3
    prepare_rows({1.0, c.co2_total}, {2, 1});
    auto& er = equilibrium_results;
    er.species_amount[1] = c.co2_total;
    er.phase_amount[gas] = c.co2_total;
    er.mole_fraction[1] = 1.0;
    er.species_amount[2] = 1.0;
    run_minimisation_iterations(StepStart::fresh);
    EXPECT_FALSE(calculation_control.calculation_code.failed());
    EXPECT_NEAR(er.species_amount[3], c.expected_caco3, 1e-8);
    EXPECT_NEAR(er.species_amount[1], c.expected_gas, 1e-8);
    EXPECT_NEAR(er.species_amount[2], 0.0, 1e-8);
    expect_mass_balance(1e-8);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarbonateDecomposition,
                         ::testing::Values(CarbonateCase{"gas_surplus", 1.5, 1.0, 0.5},
                                           CarbonateCase{"large_gas_surplus", 4.0, 1.0, 3.0}),
                         [](const ::testing::TestParamInfo<CarbonateCase>& info) { return info.param.id; });

TEST(RunMinimisationIterations, RegularSolutionSplitsOntoItsBinodal)
{
    // Symmetric regular solution with L/RT = 3 and its copy; the binodal solves
    // ln((1 - x)/x) = 3 (1 - 2 x): x = 0.0707201816799448 (worked out by bisection).
    const double binodal = 0.0707201816799448;
    reset_assemblage_records(2);
    for (int p = 1; p <= 2; ++p) {
        add_phase(" RKMP ", 2);
        add_parameter(p, 2, {1, 2}, {3.0}, 3);
        phase_status.phase_state[p] = PhaseClass::candidate;
        loaded_system.phase_copy_table.copy_count[p] = 1;
        loaded_system.phase_copy_table.copy_list(p, 0) = p;
        loaded_system.phase_copy_table.copy_list(p, 1) = 3 - p;
        loaded_system.phase_copy_table.copy_list(p, 2) = 3 - p;
    }
    set_species(1, {1.0, 0.0}, 0.0);
    set_species(2, {0.0, 1.0}, 0.0);
    set_species(3, {1.0, 0.0}, 0.0);
    set_species(4, {0.0, 1.0}, 0.0);
    prepare_rows({0.6, 0.4}, {1, 2});
    auto& er = equilibrium_results;
    er.species_amount[1] = 0.6;
    er.species_amount[2] = 0.4;
    er.phase_amount[1] = 1.0;
    er.mole_fraction[1] = 0.6;
    er.mole_fraction[2] = 0.4;
    for (int j = 1; j <= 4; ++j) er.remembered_amount[j] = 0.25;
    run_minimisation_iterations(StepStart::fresh);
    ASSERT_FALSE(calculation_control.calculation_code.failed());
    ASSERT_GT(er.phase_amount[1], 0.0);
    ASSERT_GT(er.phase_amount[2], 0.0);
    const double x_b_1 = er.mole_fraction[2];
    const double x_b_2 = er.mole_fraction[4];
    EXPECT_NEAR(std::min(x_b_1, x_b_2), binodal, 1e-6);
    EXPECT_NEAR(std::max(x_b_1, x_b_2), 1.0 - binodal, 1e-6);
    expect_mass_balance(1e-8);
    // Lever rule: 0.4 mol B distributed over the two compositions.
    const double lean = (1.0 - binodal - 0.4) / (1.0 - 2.0 * binodal);
    EXPECT_NEAR(std::max(er.phase_amount[1], er.phase_amount[2]), lean, 1e-6);
}

}  // namespace
}  // namespace qv
