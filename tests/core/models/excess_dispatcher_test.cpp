// Dispatch by model name: families without an implementation are refused whole, and the
// model-independent additions.
#include "data/loaded_system.hpp"
#include "models/excess_dispatcher.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class ExcessDispatcher : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1000.0);
    }
};

// Each of these needs terms that are not built here; the evaluation must leave every value as
// it was rather than return a partial energy.
TEST_P(ExcessDispatcher, UnbuiltFamilyIsRefusedWhole)
{
    const int p = add_phase(GetParam(), 2);
    add_parameter(p, 2, {1, 2}, {-1.0}, 3, {{1, 1}, {1, 2}});
    const int f = phase_table.first_constituent[p];
    equilibrium_results.species_potential[f] = 42.0;
    equilibrium_results.species_potential[f + 1] = 43.0;
    set_amounts(p, {0.25, 0.75});
    EXPECT_FALSE(solution_model_built(default_model_records(), p));
    EXPECT_EQ(compute_solution_gibbs_energy(p, kEvalIteration), ModelStatus::model_not_built);
    EXPECT_EQ(equilibrium_results.species_potential[f], 42.0);
    EXPECT_EQ(equilibrium_results.species_potential[f + 1], 43.0);
    EXPECT_EQ(equilibrium_results.mole_fraction[f], 0.25);
    EXPECT_EQ(compute_excess_gibbs_energy(p, kEvalIteration) == ModelStatus::model_not_built,
              !excess_model_built(default_model_records(), p));
}

INSTANTIATE_TEST_SUITE_P(Names, ExcessDispatcher,
                         ::testing::Values(" SUBO "));  // an ordered phase without a partner

class ExcessAdditions : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1000.0);
    }
};

// A phase with composition ranges gets the range term after its model: an ideal RKMP phase
// with constituent 1 above its upper limit 0.8 (weight 1.5 over RT) at y1 = 0.9.
TEST_F(ExcessAdditions, CompositionRangeTermsFollowTheModel)
{
    const int p = add_phase(" RKMP ", 2);
    const int f = phase_table.first_constituent[p];
    loaded_system.phase_header_data.extra_value_phase[p] = true;
    loaded_system.phase_header_data.constituent_extra_value_1[f] = 0.8;
    excess_parameter_values.extra_value_2_over_rt[f] = 1.5;
    qv::loaded_system.constituent_status.ordinary_constituent[f] = true;
    qv::loaded_system.constituent_status.ordinary_constituent[f + 1] = true;
    set_amounts(p, {0.9, 0.1});
    evaluation_state.evaluation_temperature = calculation_control.temperature;
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
    // z = 0.1/0.2 = 0.5, S = W (1 + 2 z ln z - z^2); slope of constituent 2: 2W (ln z - z + 1)/0.2.
    const double w = 1.5;
    const double s = w * (0.75 - std::log(2.0));
    const double d2 = 2.0 * w * (std::log(0.5) + 0.5) / 0.2;
    EXPECT_NEAR(equilibrium_results.species_potential[f], s - 0.1 * d2, 1e-13);
    EXPECT_NEAR(equilibrium_results.species_potential[f + 1], s + 0.9 * d2, 1e-13);
}

// Ideal names take no excess term; " SUBX " none of the sublattice loops.
TEST_F(ExcessAdditions, IdealAndSubxHaveNoExcess)
{
    for (const char* name : {" IDMX ", " SUBX ", " RKMP ", " NONE "}) {
        reset_model_records();
        set_state(1000.0);
        const int p = add_phase(name, 2);
        set_amounts(p, {0.3, 0.7});
        equilibrium_results.species_potential[1] = 5.0;
        ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok) << name;
        EXPECT_EQ(equilibrium_results.species_potential[1], 0.0) << name;
    }
}

// The shipped hooks return at once: user excess models add nothing, with or without parameters.
TEST_F(ExcessAdditions, UserModelsWithTheShippedHooksAddNothing)
{
    for (const char* name : {" USP  ", " USX  ", " USPA ", " USXB "}) {
        for (bool parameter : {false, true}) {
            reset_model_records();
            set_state(1000.0);
            const int p = add_phase(name, 3);
            if (parameter) add_parameter(p, 2, {1, 2, 0}, {-1.5});
            set_amounts(p, {0.2, 0.3, 0.5});
            const int f = phase_table.first_constituent[p];
            for (int j = f; j <= f + 2; ++j) equilibrium_results.species_potential[j] = 5.0;
            ASSERT_TRUE(excess_model_built(default_model_records(), p)) << name;
            ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok) << name;
            for (int j = f; j <= f + 2; ++j) EXPECT_EQ(equilibrium_results.species_potential[j], 0.0) << name;
        }
    }
}

// The magnetic term only from mode 3 on.
TEST_F(ExcessAdditions, MagneticTermNeedsModeThree)
{
    set_state(300.0);
    const int p = add_phase(" RKMPM", 2);
    const int f = phase_table.first_constituent[p];
    loaded_system.species_thermo_data.magnetic_critical_temperature[f] = 1043.0;
    loaded_system.species_thermo_data.magnetic_moment[f] = 2.22;
    loaded_system.species_thermo_data.structure_factor[f] = 0.4;
    set_amounts(p, {0.5, 0.5});
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalNoMagnetic), ModelStatus::ok);
    EXPECT_EQ(equilibrium_results.species_potential[f], 0.0);
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
    EXPECT_LT(equilibrium_results.species_potential[f], -0.1);
}

// Screening of charged gas constituents: -3.97887357729737e-07 q_j / (a^2 / sqrt(S P) + b),
// a = RT / N_A, b = sqrt(a) 1.227259841e-19, S = sum q_j x_j; neutral constituents get 0.
TEST_F(ExcessAdditions, IonizedGasScreening)
{
    set_state(5000.0, 2.0);
    const int gas = add_phase(" IDMX ", 3);
    loaded_system.phase_model_extras.gas_electron_component = 1;
    const double q = 2.899158905e-22;
    qv::loaded_system.species_table.charge_squared[1] = q;       // singly charged
    qv::loaded_system.species_table.charge_squared[2] = 0.0;     // neutral
    qv::loaded_system.species_table.charge_squared[3] = 4.0 * q; // doubly charged
    set_amounts(gas, {0.1, 0.85, 0.05});
    ASSERT_EQ(compute_excess_gibbs_energy(gas, kEvalIteration), ModelStatus::ok);
    const double s = q * 0.1 + 4.0 * q * 0.05;
    const double a = kGasConstant * 5000.0 * 1.6605389210321898e-24;
    const double d = 1.0 / (a * a / std::sqrt(s * 2.0) + std::sqrt(a) * 1.227259841e-19);
    EXPECT_DOUBLE_EQ(equilibrium_results.species_potential[1], -3.97887357729737e-07 * q * d);
    EXPECT_EQ(equilibrium_results.species_potential[2], 0.0);
    EXPECT_DOUBLE_EQ(equilibrium_results.species_potential[3], -3.97887357729737e-07 * 4.0 * q * d);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// " SUBS " component term: G = a y_A V with V = sum_k L_k N_k / N over the first m components.
// (A,B)2(X)1 with L = (0.5, -0.3): N_A = 2 n_A, N_B = 2 n_B, so G = 2 n_A (0.5 n_A - 0.3 n_B) / n
// and, at x = (0.4, 0.6) (V = 0.02), dG/dn_A = 2 V + 2 y_A (0.5 - V) = 0.424 and
// dG/dn_B = 2 y_A (-0.3 - V) = -0.256; the first is the member's a V = 0.04 and the change of
// V with the composition.
TEST(SublatticeComponentTerm, PotentialsAreTheDerivativesOfItsEnergy)
{
    reset_model_records();
    set_state(1000.0);
    loaded_system.system_counts.component_count = 3;
    const int p = add_phase(" SUBS ", 2);
    set_sublattices(p, {2.0, 1.0}, {2, 1});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});
    set_members(f + 1, {2, 1});
    loaded_system.derived_composition_data.model_composition(f, 1) = 2.0;
    loaded_system.derived_composition_data.model_composition(f, 3) = 1.0;
    loaded_system.derived_composition_data.model_composition(f + 1, 2) = 2.0;
    loaded_system.derived_composition_data.model_composition(f + 1, 3) = 1.0;
    const int q = add_parameter(p, 1, {1}, {0.5, -0.3}, 0, {{1, 1}});
    set_amounts(p, {0.4, 0.6});
    compute_site_fractions(p, kSiteFractionsAccumulate);
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
    const double with_a = equilibrium_results.species_potential[f];
    const double with_b = equilibrium_results.species_potential[f + 1];
    excess_parameter_values.value[q] = 0.0;
    excess_parameter_values.value[q + 1] = 0.0;
    ASSERT_EQ(compute_excess_gibbs_energy(p, kEvalIteration), ModelStatus::ok);
    EXPECT_NEAR(with_a - equilibrium_results.species_potential[f], 0.424, 1e-14);
    EXPECT_NEAR(with_b - equilibrium_results.species_potential[f + 1], -0.256, 1e-14);
}

}  // namespace
}  // namespace qv
