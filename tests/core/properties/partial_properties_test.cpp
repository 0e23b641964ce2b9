// Partial Cp, H, S, G and V by finite differences against the analytic derivatives of the same
// coefficients: H = G - T dG/dT, S = -dG/dT, Cp = -T d2G/dT2, V = dG/dP.
#include "properties/partial_properties.hpp"
#include "solver/results/compute_partial_properties.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "support/property_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// G = a + b T + c T lnT + d T^2 + e T^3 + f/T + x T^n (J/mol) and its analytic derivatives;
// the extra term with n = 0 is x lnT, as the data-files define it.
struct GibbsFunction {
    double a, b, c, d, e, f, x, n;

    double extra(double t) const { return (n == 0.0) ? x * std::log(t) : x * std::pow(t, n); }
    double extra_d(double t) const { return (n == 0.0) ? x / t : n * x * std::pow(t, n - 1.0); }
    double extra_d2(double t) const { return (n == 0.0) ? -x / (t * t) : n * (n - 1.0) * x * std::pow(t, n - 2.0); }

    double g(double t) const { return a + b * t + c * t * std::log(t) + d * t * t + e * t * t * t + f / t + extra(t); }
    double dg(double t) const { return b + c * (std::log(t) + 1.0) + 2.0 * d * t + 3.0 * e * t * t - f / (t * t) + extra_d(t); }
    double d2g(double t) const { return c / t + 2.0 * d + 6.0 * e * t + 2.0 * f / (t * t * t) + extra_d2(t); }
};

struct PropertyCase {
    const char* id;
    GibbsFunction gibbs;
    double t;
};

class AnalyticDerivatives : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(AnalyticDerivatives, StencilAgreesWithTheClosedForm)
{
    const PropertyCase& c = GetParam();
    const GibbsFunction& G = c.gibbs;
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{6000.0, {G.a, G.b, G.c, G.d, G.e, G.f}, {{G.x, G.n}}}});
    set_state(c.t, 1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::all, 1, 1, CompositionMode::standard_state), ModelStatus::ok);

    const double t = c.t;
    const double rt = kR * t;
    const double g = G.g(t) / rt;
    const double h = (G.g(t) - t * G.dg(t)) / rt;
    const double s = -G.dg(t) / rt;
    const double cp = -t * G.d2g(t) / rt;
    const PartialProperties& pp = partial_properties;
    EXPECT_NEAR(pp.gibbs_energy[1], g, 1e-12 * std::fabs(g));
    EXPECT_NEAR(pp.enthalpy[1], h, 1e-6 * std::fabs(h));
    EXPECT_NEAR(pp.entropy[1], s, 1e-6 * std::fabs(s));
    EXPECT_NEAR(pp.cp[1], cp, 1e-6 * std::fabs(cp));
    EXPECT_EQ(pp.volume[1], 0.0);  // no volume data
}

INSTANTIATE_TEST_SUITE_P(
    PartialProperties, AnalyticDerivatives,
    ::testing::Values(
        // Per R: a + bT + cT lnT + dT^2, where Cp/RT = -(c + 2 d T)/T and H/RT = (a - cT - dT^2)/T.
        PropertyCase{"per_r_quadratic", {-5000.0 * kR, 30.0 * kR, -4.0 * kR, -0.002 * kR, 0, 0, 0, 0}, 1000.0},
        PropertyCase{"all_terms", {-200000.0, 300.0, -45.0, -0.01, 2e-6, 300000.0, 120.0, 0.5}, 800.0},
        PropertyCase{"reference_temperature", {-393000.0, 200.0, -25.0, 0.002, 0, -50000.0, -3.0, -1.0}, 298.15},
        PropertyCase{"log_extra_term", {1000.0, -20.0, -30.0, 0, 0, 0, 50.0, 0.0}, 1500.0}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.id); });

TEST(PartialProperties, TinyHeatCapacityIsReportedAsZero)
{
    // Per R, c = -4e-4 and d = 0: Cp/RT = 4e-7 at 1000 K, below the floor of 1e-6.
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{6000.0, {-1000.0 * kR, 2.0 * kR, -4e-4 * kR}}});
    set_state(1000.0, 1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::no_volume, 1, 1, CompositionMode::standard_state), ModelStatus::ok);
    EXPECT_EQ(partial_properties.cp[1], 0.0);
    EXPECT_NE(partial_properties.enthalpy[1], 0.0);
}

// The floor takes a phase entry as a whole. Ideal mixtures at their composition, whose partial Cp
// are the pure ones, per R: c1 T lnT for the first, c2 T lnT for the second (Cp/RT = -c/T).
struct FloorCase {
    const char* id;
    double c1, c2;  // per R
    double x2;      // fraction of the second
    bool second_cut;
};

class PhaseEntryFloor : public ::testing::TestWithParam<FloorCase> {};

TEST_P(PhaseEntryFloor, CutsOnlyWhatThePhasesSumDoesNotNeed)
{
    const FloorCase& c = GetParam();
    const double t = 1000.0;
    build_system({{" IDMX ", 0}, {" IDMX ", 2}}, 0);
    set_ranges(1, {{6000.0, {-30000.0 * kR, 20.0 * kR, c.c1 * kR}}});
    set_ranges(2, {{6000.0, {-10000.0 * kR, 15.0 * kR, c.c2 * kR}}});
    equilibrium_results.mole_fraction[1] = 1.0 - c.x2;
    equilibrium_results.mole_fraction[2] = c.x2;
    equilibrium_results.species_amount[1] = 1.0 - c.x2;
    equilibrium_results.species_amount[2] = c.x2;
    equilibrium_results.phase_amount[1] = 1.0;
    set_state(t, 1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::no_volume, 1, 2, CompositionMode::current), ModelStatus::ok);
    const double cp1 = -c.c1 / t;
    if (std::fabs(cp1) < 1e-6) {
        EXPECT_EQ(partial_properties.cp[1], 0.0);
    } else {
        EXPECT_NEAR(partial_properties.cp[1], cp1, 1e-6 * std::fabs(cp1));
    }
    if (c.second_cut) {
        EXPECT_EQ(partial_properties.cp[2], 0.0);
    } else {
        EXPECT_NEAR(partial_properties.cp[2], -c.c2 / t, 1e-3 * std::fabs(c.c2 / t));
    }
}

// Cp/RT of 4e-7 beside 2e-3 at half the phase is a share of 2e-4 of its sum, and stays; where
// only a trace holds it, its share is 2e-10, and it goes. A constituent without Cp leaves only the
// stencil's rounding (7e-11), which goes; an entry whose every value is below the floor is cut
// whole, as a pure constituent is.
INSTANTIATE_TEST_SUITE_P(PartialProperties, PhaseEntryFloor,
                         ::testing::Values(FloorCase{"small_share_of_the_sum", -2.0, -4e-4, 0.5, false},
                                           FloorCase{"share_of_a_trace", -2.0, -4e-4, 1e-6, true},
                                           FloorCase{"no_heat_capacity_beside_one", -2.0, 0.0, 0.5, true},
                                           FloorCase{"all_below_the_floor", -2e-4, -4e-4, 0.5, true}),
                         [](const ::testing::TestParamInfo<FloorCase>& info) { return std::string(info.param.id); });

TEST(PartialProperties, PressureStepRule)
{
    EXPECT_EQ(pressure_step(10.0), 5.0);
    EXPECT_EQ(pressure_step(19.9), 9.95);
    EXPECT_EQ(pressure_step(20.0), 10.0);
    EXPECT_EQ(pressure_step(999.0), 10.0);
    EXPECT_EQ(pressure_step(1000.0), 10.0);
    EXPECT_EQ(pressure_step(5000.0), 50.0);
}

struct VolumeCase {
    const char* id;
    double p;
    double expected;  // V/RT, dm3/J
};

class GasVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(GasVolume, IdealGasVolumeFromTheLogarithmOfPressure)
{
    // G/RT of a gas constituent carries ln P, so V/RT = 1/P per bar = 0.01/P dm3/J.
    const VolumeCase& c = GetParam();
    build_system({{" IDMX ", 1}}, 0);
    set_ranges(1, {{6000.0, {-1000.0, 5.0}}});
    set_state(700.0, c.p);
    ASSERT_EQ(compute_partial_properties(PropertyList::volume_only, 1, 1, CompositionMode::standard_state), ModelStatus::ok);
    EXPECT_NEAR(partial_properties.volume[1], c.expected, 1e-6 * c.expected);
}

INSTANTIATE_TEST_SUITE_P(PartialProperties, GasVolume,
                         ::testing::Values(VolumeCase{"one_bar", 1.0, 0.01}, VolumeCase{"ten_bar", 10.0, 0.001},
                                           VolumeCase{"high_pressure", 5000.0, 2e-6}),
                         [](const ::testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.id); });

TEST(PartialProperties, CondensedVolumeFromItsVolumeClass)
{
    build_system({{" IDMX ", 0}}, 3);
    for (int j = 1; j <= 3; ++j) set_ranges(j, {{6000.0, {-1000.0, 5.0}}});
    set_volume(1, 2, 2, 12.0);                                       // constant 12 cm3/mol
    set_volume(2, 3, 3, 10.0, {0, 0, 0, 0, 10.0, 0, 0, 0, 4.0, 0});  // K = 1e5 bar, K' = 4
    set_state(298.15, 10.0);
    partial_properties.volume.fill(-1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::all, 1, 3, CompositionMode::standard_state), ModelStatus::ok);
    const double rt = kR * 298.15;
    EXPECT_NEAR(partial_properties.volume[1], 0.012 / rt, 1e-9 / rt);
    // Compressed by about P/K = 1e-4 at 10 bar; a 5 bar step resolves that.
    EXPECT_NEAR(partial_properties.volume[2], 0.010 * (1.0 - 1e-4) / rt, 2e-8 / rt);
    EXPECT_EQ(partial_properties.volume[3], 0.0);
}

TEST(PartialProperties, StateIsPutBackAndModesTouchOnlyTheirProperties)
{
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{6000.0, {-1000.0, 5.0, -3.0}}});
    set_volume(1, 2, 2, 12.0);
    set_state(900.0, 40.0);
    calculation_control.rt = kR * 900.0;

    partial_properties.volume.fill(-1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::no_volume, 1, 1, CompositionMode::standard_state), ModelStatus::ok);
    EXPECT_EQ(partial_properties.volume[1], -1.0);
    EXPECT_EQ(calculation_control.temperature, 900.0);
    EXPECT_EQ(calculation_control.pressure, 40.0);
    EXPECT_EQ(calculation_control.rt, kR * 900.0);

    partial_properties.cp.fill(-1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::volume_only, 1, 1, CompositionMode::standard_state), ModelStatus::ok);
    EXPECT_EQ(partial_properties.cp[1], -1.0);
    EXPECT_NEAR(partial_properties.volume[1], 0.012 / (kR * 900.0), 1e-12);
    EXPECT_EQ(calculation_control.pressure, 40.0);
}

TEST(PartialProperties, ZeroPressureLeavesTheVolumeAtItsStart)
{
    build_system({{" IDMX ", 1}}, 0);
    set_ranges(1, {{6000.0, {-1000.0, 5.0}}});
    set_state(700.0, 0.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::all, 1, 1, CompositionMode::standard_state), ModelStatus::ok);
    EXPECT_EQ(partial_properties.volume[1], 0.0);
    EXPECT_TRUE(std::isfinite(partial_properties.cp[1]));
}

TEST(PartialProperties, IdealSolutionAtItsCompositionAddsTheMixingTerm)
{
    // Ideal mixing: mu_j = G_j + RT ln x_j, so H and Cp are the pure values, S loses R ln x_j.
    build_system({{" IDMX ", 0}, {" IDMX ", 2}}, 0);
    const GibbsFunction g1{-30000.0, 120.0, -20.0, -0.003, 0, 0, 0, 0};
    const GibbsFunction g2{-10000.0, 90.0, -15.0, 0.001, 0, 0, 0, 0};
    set_ranges(1, {{6000.0, {g1.a, g1.b, g1.c, g1.d}}});
    set_ranges(2, {{6000.0, {g2.a, g2.b, g2.c, g2.d}}});
    equilibrium_results.mole_fraction[1] = 0.3;
    equilibrium_results.mole_fraction[2] = 0.7;
    equilibrium_results.species_amount[1] = 0.6;
    equilibrium_results.species_amount[2] = 1.4;
    equilibrium_results.phase_amount[1] = 2.0;
    const double t = 1200.0;
    set_state(t, 1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::no_volume, 1, 2, CompositionMode::current), ModelStatus::ok);
    const double rt = kR * t;
    const GibbsFunction* pure[] = {&g1, &g2};
    const double x[] = {0.3, 0.7};
    for (int j = 1; j <= 2; ++j) {
        const GibbsFunction& G = *pure[j - 1];
        const double x_j = x[j - 1];
        EXPECT_NEAR(partial_properties.gibbs_energy[j], G.g(t) / rt + std::log(x_j), 1e-12) << j;
        EXPECT_NEAR(partial_properties.enthalpy[j], (G.g(t) - t * G.dg(t)) / rt, 1e-6) << j;
        EXPECT_NEAR(partial_properties.entropy[j], -G.dg(t) / rt - std::log(x_j) / t, 1e-8) << j;
        EXPECT_NEAR(partial_properties.cp[j], -t * G.d2g(t) / rt, 1e-6 * std::fabs(t * G.d2g(t) / rt)) << j;
    }
    // The composition is as it was.
    EXPECT_EQ(equilibrium_results.mole_fraction[1], 0.3);
    EXPECT_EQ(equilibrium_results.mole_fraction[2], 0.7);
    EXPECT_EQ(equilibrium_results.species_amount[2], 1.4);
    EXPECT_EQ(equilibrium_results.phase_amount[1], 2.0);
}

TEST(PartialProperties, PureMagneticModelConstituentGetsItsMagneticTerm)
{
    // In the standard state a model constituent of a magnetic phase has no magnetic term of its
    // own; the partial properties add it. Above Tc with p = 0.28:
    // G_mag/RT = ln(beta + 1) f(tau), f = -(tau^-5/10 + tau^-15/315 + tau^-25/1500)/D.
    build_system({{" IDMX ", 0}, {" RKMPM", 1}}, 0);
    set_ranges(1, {{6000.0, {-8000.0, 3.0}}});
    set_volume(1, 1, 13, 0.0);
    loaded_system.species_thermo_data.magnetic_critical_temperature[1] = 1043.0;
    loaded_system.species_thermo_data.magnetic_moment[1] = 2.22;
    loaded_system.species_thermo_data.structure_factor[1] = 0.28;
    const double t = 1300.0;
    set_state(t, 1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::no_volume, 1, 1, CompositionMode::standard_state), ModelStatus::ok);
    const double d = 518.0 / 1125.0 + 11692.0 / 15975.0 * (1.0 / 0.28 - 1.0);
    const double tau = t / 1043.0;
    const double f = -(std::pow(tau, -5) / 10.0 + std::pow(tau, -15) / 315.0 + std::pow(tau, -25) / 1500.0) / d;
    // H_mag/RT = -tau f'(tau) ln(beta + 1) = -ln(beta + 1) (tau^-5/2 + tau^-15/21 + tau^-25/60)/D.
    const double h = -std::log(3.22) * (std::pow(tau, -5) / 2.0 + std::pow(tau, -15) / 21.0 + std::pow(tau, -25) / 60.0) / d;
    const double g0 = (-8000.0 + 3.0 * t) / (kR * t);
    const double h0 = -8000.0 / (kR * t);
    EXPECT_NEAR(partial_properties.gibbs_energy[1], g0 + std::log(3.22) * f, 1e-10);
    EXPECT_NEAR(partial_properties.enthalpy[1], h0 + h, 1e-6);
    EXPECT_NEAR(partial_properties.entropy[1], (partial_properties.enthalpy[1] - partial_properties.gibbs_energy[1]) / t, 1e-15);
}

TEST(PartialProperties, MagneticPhaseAtItsCompositionKeepsItsMagneticTerm)
{
    // Tc = sum x_i Tc_i and beta = sum x_i beta_i; above Tc, per mole and RT,
    // G_m = ln(beta + 1) f(tau), H_m = ln(beta + 1) h(tau), h = -tau f'(tau), and the partial value
    // of a per-mole quantity F is F + dF/dx_j - sum_i x_i dF/dx_i.
    build_system({{" IDMX ", 0}, {" RKMPM", 2}}, 0);
    set_ranges(1, {{6000.0, {-8000.0, 3.0}}});
    set_ranges(2, {{6000.0, {-5000.0, 1.0}}});
    const double tc[2] = {1043.0, 300.0};
    const double beta[2] = {2.22, 0.6};
    const double x[2] = {0.6, 0.4};
    for (int j = 1; j <= 2; ++j) {
        set_volume(j, 1, 13, 0.0);
        loaded_system.species_thermo_data.magnetic_critical_temperature[j] = tc[j - 1];
        loaded_system.species_thermo_data.magnetic_moment[j] = beta[j - 1];
        equilibrium_results.mole_fraction[j] = x[j - 1];
        equilibrium_results.species_amount[j] = x[j - 1];
    }
    loaded_system.species_thermo_data.structure_factor[1] = 0.28;
    equilibrium_results.phase_amount[2] = 1.0;
    const double t = 1000.0;
    set_state(t, 1.0);
    ASSERT_EQ(compute_partial_properties(PropertyList::no_volume, 1, 2, CompositionMode::current), ModelStatus::ok);

    const double d = 518.0 / 1125.0 + 11692.0 / 15975.0 * (1.0 / 0.28 - 1.0);
    const double tc_m = x[0] * tc[0] + x[1] * tc[1];
    const double beta_m = x[0] * beta[0] + x[1] * beta[1];
    const double tau = t / tc_m;
    const double l = std::log(beta_m + 1.0);
    const double f = -(std::pow(tau, -5) / 10.0 + std::pow(tau, -15) / 315.0 + std::pow(tau, -25) / 1500.0) / d;
    const double df = (std::pow(tau, -6) / 2.0 + std::pow(tau, -16) / 21.0 + std::pow(tau, -26) / 60.0) / d;
    const double h = -(std::pow(tau, -5) / 2.0 + std::pow(tau, -15) / 21.0 + std::pow(tau, -25) / 60.0) / d;
    const double dh = (2.5 * std::pow(tau, -6) + 15.0 / 21.0 * std::pow(tau, -16) + 25.0 / 60.0 * std::pow(tau, -26)) / d;
    double dg_dx[2];
    double dh_dx[2];
    for (int i = 0; i < 2; ++i) {
        const double dtau = -tau * tc[i] / tc_m;
        dg_dx[i] = beta[i] / (beta_m + 1.0) * f + l * df * dtau;
        dh_dx[i] = beta[i] / (beta_m + 1.0) * h + l * dh * dtau;
    }
    const double g_sum = x[0] * dg_dx[0] + x[1] * dg_dx[1];
    const double h_sum = x[0] * dh_dx[0] + x[1] * dh_dx[1];
    const double a[2] = {-8000.0, -5000.0};
    const double b[2] = {3.0, 1.0};
    const double rt = kR * t;
    for (int j = 1; j <= 2; ++j) {
        const double g0 = (a[j - 1] + b[j - 1] * t) / rt + std::log(x[j - 1]);
        const double h0 = a[j - 1] / rt;
        EXPECT_NEAR(partial_properties.gibbs_energy[j], g0 + l * f + dg_dx[j - 1] - g_sum, 1e-10) << j;
        EXPECT_NEAR(partial_properties.enthalpy[j], h0 + l * h + dh_dx[j - 1] - h_sum, 1e-6) << j;
    }
}

TEST(PartialProperties, PhaseWithoutItsModelIsRefused)
{
    // An ordered phase without its disordered partner.
    build_system({{" IDMX ", 0}, {" SUBO ", 2}}, 0);
    set_ranges(1, {{6000.0, {0.0}}});
    set_ranges(2, {{6000.0, {0.0}}});
    equilibrium_results.mole_fraction[1] = 0.5;
    equilibrium_results.mole_fraction[2] = 0.5;
    set_state(1000.0, 1.0);
    EXPECT_EQ(compute_partial_properties(PropertyList::all, 1, 2, CompositionMode::current), ModelStatus::model_not_built);
    EXPECT_EQ(calculation_control.temperature, 1000.0);
    // The pure standard state needs no model.
    EXPECT_EQ(compute_partial_properties(PropertyList::all, 1, 2, CompositionMode::standard_state), ModelStatus::ok);
}

}  // namespace
}  // namespace qv
