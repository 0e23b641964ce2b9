// Standard Gibbs energies adapted to the solution model, and the Debye-Hueckel slope of water.
#include "data/loaded_system.hpp"
#include "models/excess_parameter_values.hpp"

#include <string>

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

class ExcessParameterValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1000.0);
    }
};

// Per mole of sites: g and the parameter values times h = 1 / (site total).
TEST_F(ExcessParameterValues, PerSiteForClassOne)
{
    const int p = add_phase(" SUBL ", 2);
    set_sublattices(p, {3.0, 1.0}, {2, 1});
    const int f = loaded_system.phase_table.first_constituent[p];
    loaded_system.excess_parameter_data.excess_term_count = 1;
    loaded_system.excess_parameter_data.excess_term_basis[1] = 1;
    const int q = add_parameter(p, 3, {1, 2, 3}, {0.0}, 3, {{1, 1}, {1, 2}, {2, 1}});
    loaded_system.excess_parameter_data.parameter_coefficient(q, 1) = 8000.0;
    equilibrium_results.standard_potential[f] = 4.0;
    equilibrium_results.standard_potential[f + 1] = -2.0;
    evaluate_excess_parameters(p, kExcessNone);
    EXPECT_DOUBLE_EQ(equilibrium_results.standard_potential[f], 1.0);
    EXPECT_DOUBLE_EQ(equilibrium_results.standard_potential[f + 1], -0.5);
    EXPECT_NEAR(excess_parameter_values.value[q], 2000.0 / (kGasConstant * 1000.0), 1e-15);
}

// " SUBS ": each constituent's energy is the site-weighted sum of the energies of the
// sublattice components, which the phase's first constituents carry.
TEST_F(ExcessParameterValues, SublatticeComponentEnergies)
{
    const int p = add_phase(" SUBS ", 4);
    set_sublattices(p, {2.0, 1.0}, {2, 2});
    const int f = phase_table.first_constituent[p];
    set_members(f, {1, 1});
    set_members(f + 1, {1, 2});
    set_members(f + 2, {2, 1});
    set_members(f + 3, {2, 2});
    // Components in phase-wide order: A, B on sublattice 1, X, Y on sublattice 2.
    const double component[] = {1.0, 2.0, 10.0, 20.0};
    for (int k = 0; k < 4; ++k) equilibrium_results.standard_potential[f + k] = component[k];
    evaluate_excess_parameters(p, kExcessNone);
    const auto& g = equilibrium_results.standard_potential;
    EXPECT_DOUBLE_EQ(g[f], 2.0 * 1.0 + 10.0);      // A2X
    EXPECT_DOUBLE_EQ(g[f + 1], 2.0 * 1.0 + 20.0);  // A2Y
    EXPECT_DOUBLE_EQ(g[f + 2], 2.0 * 2.0 + 10.0);  // B2X
    EXPECT_DOUBLE_EQ(g[f + 3], 2.0 * 2.0 + 20.0);  // B2Y
}

// Site-constrained phases divide g by the weighting factor.
TEST_F(ExcessParameterValues, WeightingFactorOfSiteConstrainedPhase)
{
    const int p = add_phase(" QUSL ", 2);
    const int f = phase_table.first_constituent[p];
    qv::loaded_system.species_table.charge[f + 1] = 4.0;
    equilibrium_results.standard_potential[f + 1] = -6.0;
    evaluate_excess_parameters(p, kExcessNone);
    EXPECT_DOUBLE_EQ(equilibrium_results.standard_potential[f + 1], -1.5);
}

// The osmotic Debye-Hueckel slope of water at 25 C and 1 bar is about 0.3915.
TEST(WaterDielectricConstant, DebyeHueckelSlopeAtRoomTemperature)
{
    EXPECT_NEAR(compute_water_dielectric_constant(1.0, 298.15), 0.3915, 5e-4);
}

// Every aqueous model with a Debye-Hueckel term gets the parameter of the current state, the
// Davies form of the ideal-named group too; the ideal aqueous models keep what was there.
TEST(WaterDielectricConstant, StoredForEveryAqueousModelThatUsesIt)
{
    for (const char* model : {" IDDZ ", " PIMZ ", " PIWZ ", " SITZ ", " IDWZ "}) {
        SCOPED_TRACE(model);
        reset_model_records();
        set_state(298.15);
        const int p = add_phase(model, 2);
        reference_state_data.debye_hueckel_slope = -1.0;
        evaluate_excess_parameters(p, kExcessNone);
        const bool uses = std::string(model) != " IDWZ ";
        EXPECT_EQ(reference_state_data.debye_hueckel_slope, uses ? compute_water_dielectric_constant(1.0, 298.15) : -1.0);
    }
}

}  // namespace
}  // namespace qv
