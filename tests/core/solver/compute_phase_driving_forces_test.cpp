// Driving forces of inactive mixture phases against closed forms of ideal mixing.
#include "data/phase_status.hpp"
#include "solver/assemblage/compute_phase_driving_forces.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "support/assemblage_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// An ideal phase of two constituents A and B, one component row each.
int ideal_binary(double g0_a, double g0_b)
{
    reset_assemblage_records(2);
    const int p = add_solution(" IDMX ", 2);
    set_species(1, {1.0, 0.0}, g0_a);
    set_species(2, {0.0, 1.0}, g0_b);
    phase_status.phase_state[p] = PhaseClass::candidate;
    assemblage_state.phase_list[1] = p;
    return p;
}

// For ideal mixing the most stable composition is x_j proportional to exp(phi_j - g0_j) and the
// activity is the sum of those terms.
struct IdealCase {
    const char* id;
    double g0_a, g0_b, pi_1, pi_2;
};

class IdealDrivingForce : public ::testing::TestWithParam<IdealCase> {};

TEST_P(IdealDrivingForce, MatchesClosedForm)
{
    const IdealCase& c = GetParam();
    const int p = ideal_binary(c.g0_a, c.g0_b);
    set_potentials({c.pi_1, c.pi_2});
    compute_phase_driving_forces(1, 1, DrivingForces::each_phase, 2);
    const double ta = std::exp(c.pi_1 - c.g0_a);
    const double tb = std::exp(c.pi_2 - c.g0_b);
    const double activity = ta + tb;
    const auto& er = equilibrium_results;
    EXPECT_NEAR(er.phase_activity[p], activity, 1e-6 * activity);
    EXPECT_NEAR(er.mole_fraction[1], ta / activity, 1e-6);
    EXPECT_NEAR(er.mole_fraction[2], tb / activity, 1e-6);
    const double expected_force = activity > 1.0 ? std::log(activity) : 0.0;
    EXPECT_NEAR(er.phase_driving_force[p], expected_force, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, IdealDrivingForce,
                         ::testing::Values(IdealCase{"stable", -1.0, -2.0, -0.5, -1.2},
                                           IdealCase{"metastable", -1.0, -2.0, -2.0, -3.0},
                                           IdealCase{"lopsided", 0.0, 5.0, 0.3, -4.0}),
                         [](const ::testing::TestParamInfo<IdealCase>& info) { return info.param.id; });

TEST(PhaseDrivingForces, ExcludedConstituentKeepsItsFraction)
{
    const int p = ideal_binary(-1.0, -2.0);
    equilibrium_results.constituent_class[2] = 5;  // kept out of this calculation
    equilibrium_results.mole_fraction[2] = 0.0;
    set_potentials({-0.5, -1.2});
    compute_phase_driving_forces(1, 1, DrivingForces::each_phase, 2);
    // Only A takes part: the activity is exp(phi_A - g0_A) and B stays absent.
    EXPECT_NEAR(equilibrium_results.phase_activity[p], std::exp(0.5), 1e-6);
    EXPECT_EQ(equilibrium_results.mole_fraction[2], 0.0);
}

struct SingleCase {
    const char* id;
    double potential;
    double expected_force;
    double expected_activity;
};

class SingleConstituentPhase : public ::testing::TestWithParam<SingleCase> {};

TEST_P(SingleConstituentPhase, DrivingForceIsTheFieldMinusTheStandardPotential)
{
    const SingleCase& c = GetParam();
    reset_assemblage_records(1);
    const int p = add_solution(" IDMX ", 1);
    set_species(1, {2.0}, -3.0);
    assemblage_state.phase_list[1] = p;
    set_potentials({c.potential});
    compute_phase_driving_forces(1, 1, DrivingForces::each_phase, 1);
    EXPECT_NEAR(equilibrium_results.phase_driving_force[p], c.expected_force, 1e-12);
    EXPECT_NEAR(equilibrium_results.phase_activity[p] / c.expected_activity, 1.0, 1e-12);
    EXPECT_EQ(equilibrium_results.mole_fraction[1], 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleConstituentPhase,
    ::testing::Values(SingleCase{"stable", -1.0, 1.0, std::exp(1.0)},
                      SingleCase{"absent_component", 1e-75, -172.693881974553, 1e-75},
                      // exp of an unclamped force would overflow; the activity saturates at 1e75.
                      SingleCase{"saturated", 100.0, 203.0, 1e75}),
    [](const ::testing::TestParamInfo<SingleCase>& info) { return info.param.id; });

}  // namespace
}  // namespace qv
