// The magnetic function against the closed Inden form and its temperature derivatives.
#include "models/magnetic.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// f(tau) written from the Inden definition with A = 518/1125 + 11692/15975 (1/p - 1).
double inden_closed_form(double tau, double p)
{
    const double a = 518.0 / 1125.0 + 11692.0 / 15975.0 * (1.0 / p - 1.0);
    if (tau < 1.0) {
        return 1.0 - (79.0 / (140.0 * p * tau) +
                      474.0 / 497.0 * (1.0 / p - 1.0) *
                          (std::pow(tau, 3) / 6.0 + std::pow(tau, 9) / 135.0 + std::pow(tau, 15) / 600.0)) /
                         a;
    }
    return -(std::pow(tau, -5) / 10.0 + std::pow(tau, -15) / 315.0 + std::pow(tau, -25) / 1500.0) / a;
}

struct IndenCase {
    double tau;
    double p;
};

class IndenFunction : public ::testing::TestWithParam<IndenCase> {};

TEST_P(IndenFunction, MatchesClosedForm)
{
    const double tc = 1000.0;
    const double t = GetParam().tau * tc;
    const IndenTerms r = inden_function(tc, GetParam().p, t, t);
    // The constants of the kernel are the closed-form coefficients to five digits.
    EXPECT_NEAR(r.f, inden_closed_form(GetParam().tau, GetParam().p), 2e-5);
}

// g = -tau f', g2 = -tau g', c3 = g2 + tau g2', by central differences of the kernel itself.
TEST_P(IndenFunction, DerivativeSumsAreTauDerivatives)
{
    const double tc = 1000.0;
    const double tau = GetParam().tau;
    const double p = GetParam().p;
    const double h = 1e-6;
    auto at = [&](double s) { return inden_function(tc, p, s * tc, tau * tc); };
    const IndenTerms r = at(tau);
    const IndenTerms up = at(tau + h);
    const IndenTerms down = at(tau - h);
    EXPECT_NEAR(r.g, -tau * (up.f - down.f) / (2 * h), 1e-7);
    EXPECT_NEAR(r.g2, -tau * (up.g - down.g) / (2 * h), 1e-6);
    EXPECT_NEAR(r.c3, r.g2 + tau * (up.g2 - down.g2) / (2 * h), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Regions, IndenFunction,
                         ::testing::Values(IndenCase{0.3, 0.4}, IndenCase{0.9, 0.4}, IndenCase{0.5, 0.28},
                                           IndenCase{1.5, 0.4}, IndenCase{3.0, 0.28}, IndenCase{1.05, 0.28}));

class MagneticContribution : public ::testing::Test {
protected:
    void SetUp() override { reset_model_records(); }
};

// Tc = T takes the region above Tc; a Tc at or below 1e-25 gives no contribution there.
TEST_F(MagneticContribution, RegionChoiceAtTc)
{
    const IndenTerms at_tc = inden_function(500.0, 0.4, 500.0, 500.0);
    EXPECT_NEAR(at_tc.f, inden_closed_form(1.0, 0.4), 2e-5);
    const IndenTerms none = inden_function(1e-26, 0.4, 500.0, 500.0);
    EXPECT_EQ(none.f, 0.0);
    EXPECT_EQ(none.c3, 0.0);
}

// G_mag = R T ln(beta + 1) f: its temperature derivative gives -S, and H = G + T S.
TEST_F(MagneticContribution, ConstituentPropertiesAreConsistent)
{
    const int p = add_phase(" IDMX ", 1);
    const int j = phase_table.first_constituent[p];
    loaded_system.species_thermo_data.magnetic_critical_temperature[j] = 1043.0;
    loaded_system.species_thermo_data.magnetic_moment[j] = 2.22;
    loaded_system.species_thermo_data.structure_factor[j] = 0.4;
    auto gibbs = [&](double t) {
        set_state(t);
        return kGasConstant * t * compute_constituent_magnetic(p, j).gibbs;
    };
    const double t = 700.0;
    const double h = 1e-3;
    const double entropy = -(gibbs(t + h) - gibbs(t - h)) / (2 * h);
    set_state(t);
    const MagneticProperties m = compute_constituent_magnetic(p, j);
    const double rt = kGasConstant * t;
    EXPECT_NEAR(m.gibbs, std::log(3.22) * inden_closed_form(t / 1043.0, 0.4), 1e-4);
    EXPECT_NEAR(m.entropy * rt, entropy, 1e-6);
    EXPECT_NEAR(m.enthalpy * rt, m.gibbs * rt + t * entropy, 1e-5);
    auto enthalpy = [&](double s) {
        set_state(s);
        return kGasConstant * s * compute_constituent_magnetic(p, j).enthalpy;
    };
    EXPECT_NEAR(m.cp * rt, (enthalpy(t + h) - enthalpy(t - h)) / (2 * h), 1e-5);
}

// A negative Tc with F = 1/3 acts as a Neel temperature of |Tc|/3, beta likewise.
TEST_F(MagneticContribution, AntiferromagneticScaling)
{
    const int p = add_phase(" IDMX ", 2);
    const int j = phase_table.first_constituent[p];
    loaded_system.species_thermo_data.magnetic_critical_temperature[j] = -300.0;
    loaded_system.species_thermo_data.magnetic_moment[j] = -0.9;
    loaded_system.species_thermo_data.magnetic_critical_temperature[j + 1] = 100.0;
    loaded_system.species_thermo_data.magnetic_moment[j + 1] = 0.3;
    loaded_system.species_thermo_data.antiferromagnetic_factor[j] = 1.0 / 3.0;
    loaded_system.species_thermo_data.structure_factor[j] = 0.28;
    set_state(60.0);
    // Constituent j + 1 is a model constituent too, so it takes p and F from the phase's first slot.
    EXPECT_NEAR(compute_constituent_magnetic(p, j).gibbs, compute_constituent_magnetic(p, j + 1).gibbs, 1e-12);
}

// The phase result keeps the sign of the unscaled Tc.
TEST_F(MagneticContribution, PhaseResultKeepsSign)
{
    const int p = add_phase(" RKMPM", 2);
    const int f = phase_table.first_constituent[p];
    loaded_system.species_thermo_data.magnetic_critical_temperature[f] = -300.0;
    loaded_system.species_thermo_data.magnetic_critical_temperature[f + 1] = -100.0;
    loaded_system.species_thermo_data.magnetic_moment[f] = -1.0;
    loaded_system.species_thermo_data.antiferromagnetic_factor[f] = 1.0 / 3.0;
    loaded_system.species_thermo_data.structure_factor[f] = 0.28;
    set_state(50.0);
    set_amounts(p, {0.5, 0.5});
    compute_magnetic_contribution(p, kMagneticInExcess);
    EXPECT_NEAR(equilibrium_results.phase_curie_temperature[p], -200.0 / 3.0, 1e-12);
    EXPECT_NEAR(equilibrium_results.phase_magnetic_moment[p], 0.5 / 3.0, 1e-12);
}

}  // namespace
}  // namespace qv
