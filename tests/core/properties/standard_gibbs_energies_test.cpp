// Standard-state G/RT against values worked out by hand from the coefficients.
#include "data/loaded_system.hpp"
#include "properties/standard_gibbs_energies.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "properties/exponential_integral.hpp"
#include "properties/virial_coefficient.hpp"
#include "support/property_fixture.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {
namespace {

using namespace qv::testing;

double standard_g(int first, int last, int j)
{
    EXPECT_EQ(compute_standard_gibbs_energies(kExcessNone, first, last), ModelStatus::ok);
    return equilibrium_results.standard_potential[j];
}

double standard_g(int j) { return standard_g(j, j, j); }

TEST(StandardGibbsEnergies, SumsCoefficientAndExtraTermsWorkedOutByHand)
{
    build_system({{" IDMX ", 0}}, 1);
    // G = -1000 + 10 T - 2 T lnT + 0.001 T^2 + 1e5/T + 3 lnT (exponent 0) + 2 T^0.5 J/mol; at
    // 1000 K: -1000 + 10000 - 13815.5106 + 1000 + 100 + 20.7233 + 63.2456 = -3631.5417 J/mol.
    set_ranges(1, {{6000.0, {-1000.0, 10.0, -2.0, 0.001, 0.0, 1e5}, {{3.0, 0.0}, {2.0, 0.5}}}});
    set_state(1000.0, 1.0);
    EXPECT_NEAR(standard_g(1), -0.4367715883346053, 1e-13);
    EXPECT_DOUBLE_EQ(calculation_control.rt, kR * 1000.0);
}

TEST(StandardGibbsEnergies, ExponentNinetyNineIsTheLogarithmAndZeroCoefficientsAreSkipped)
{
    build_system({{" IDMX ", 0}}, 2);
    set_ranges(1, {{6000.0, {0.0}, {{5.0, 99.0}}}});
    // A zero coefficient with exponent 0 would give 0 * ln T anyway; with a huge exponent it
    // would overflow if it were evaluated.
    set_ranges(2, {{6000.0, {0.0}, {{0.0, 1e5}, {1.0, 1.0}}}});
    set_state(500.0, 1.0);
    EXPECT_NEAR(standard_g(1), 5.0 * std::log(500.0) / (kR * 500.0), 1e-14);
    EXPECT_NEAR(standard_g(2), 500.0 / (kR * 500.0), 1e-14);
}

// Two ranges, not continuous at 500 K, so the value shows which one was used.
// Range 1: G = -500 + 20 T; range 2: G = -300 + 21 T (J/mol).
struct RangeCase {
    const char* id;
    double evaluation_temperature;
    double t;
    double expected;  // G/RT, by hand
};

class RangeChoice : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeChoice, UsesTheRangeOfTheEvaluationTemperature)
{
    const RangeCase& c = GetParam();
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{500.0, {-500.0, 20.0}}, {3000.0, {-300.0, 21.0}}});
    set_state(c.t, 1.0);
    evaluation_state.evaluation_temperature = c.evaluation_temperature;
    EXPECT_NEAR(standard_g(1), c.expected, 1e-13);
}

INSTANTIATE_TEST_SUITE_P(
    StandardGibbsEnergies, RangeChoice,
    ::testing::Values(RangeCase{"inside_first", 300.0, 300.0, 2.204980610202325},
                      RangeCase{"at_the_limit_takes_lower", 500.0, 500.0, 2.2851617233005914},
                      RangeCase{"just_above_the_limit", 500.0001, 500.0001, (-300.0 + 21.0 * 500.0001) / (kR * 500.0001)},
                      // The window is the evaluation temperature's; T only enters the basis values.
                      RangeCase{"limit_window_t_above", 500.0, 500.1, 2.285185772824616},
                      RangeCase{"above_the_last_limit", 4000.0, 4000.0, 2.5166846873718356}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.id); });

TEST(StandardGibbsEnergies, ContinuousDataAreContinuousAcrossTheRangeLimit)
{
    build_system({{" IDMX ", 0}}, 1);
    // Range 2 = range 1 + 7 (T - 800) - 0.002 (T - 800)^2, continuous with its slope at 800 K.
    const double a = -2000.0, b = 30.0, c = -4.0, d = 0.002;
    set_ranges(1, {{800.0, {a, b, c, d}}, {2000.0, {a - 7.0 * 800.0 - 0.002 * 640000.0, b + 7.0 + 0.004 * 800.0, c, d - 0.002}}});
    const double below = 800.0 - 1e-7;
    const double above = 800.0 + 1e-7;
    set_state(below, 1.0);
    const double g_below = standard_g(1);
    set_state(above, 1.0);
    const double g_above = standard_g(1);
    EXPECT_NEAR(g_above, g_below, 1e-9);
}

TEST(StandardGibbsEnergies, GasConstituentsGetLnPressureAndTheMarkerPressureIsClamped)
{
    build_system({{" IDMX ", 1}}, 0);
    set_ranges(1, {{6000.0, {1000.0}}});
    set_state(1000.0, 2.0);
    EXPECT_NEAR(standard_g(1), 1000.0 / (kR * 1000.0) + std::log(2.0), 1e-14);

    set_state(1000.0, 1e75);
    EXPECT_NEAR(standard_g(1), 1000.0 / (kR * 1000.0) + 172.693881974553, 1e-12);
    // The P basis values still use P itself.
    EXPECT_DOUBLE_EQ(species_property_work.basis_value[7], 1e75 / (kR * 1000.0));

    set_state(1000.0, 0.0);
    EXPECT_NEAR(standard_g(1), 1000.0 / (kR * 1000.0), 1e-14);
}

TEST(StandardGibbsEnergies, PressureBasisTermsUseTheTermList)
{
    build_system({{" IDMX ", 0}}, 1);
    // Term list: 1, P, P^2 and the volume factor 0.1/RT (basis 0).
    loaded_system.species_thermo_data.term_count = 4;
    loaded_system.species_thermo_data.term_basis[1] = 1;
    loaded_system.species_thermo_data.term_basis[2] = 7;
    loaded_system.species_thermo_data.term_basis[3] = 8;
    loaded_system.species_thermo_data.term_basis[4] = 0;
    set_ranges(1, {{6000.0, {100.0, 2.0, 0.5, 30.0}}});
    set_state(400.0, 3.0);
    const double rt = kR * 400.0;
    EXPECT_NEAR(standard_g(1), (100.0 + 2.0 * 3.0 + 0.5 * 9.0 + 30.0 * 0.1) / rt, 1e-14);
}

struct VolumeCase {
    const char* id;
    int volume_class;
    int magnitude;
    double v0;
    std::vector<double> c;
    double t;
    double p;
    double expected_term;  // G/RT minus the coefficient part, by hand
};

class VolumeTerms : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeTerms, AddTheTermOfTheVolumeClass)
{
    const VolumeCase& c = GetParam();
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{6000.0, {0.0}}});
    set_volume(1, c.volume_class, c.magnitude, c.v0);
    for (std::size_t m = 0; m < c.c.size(); ++m) loaded_system.species_thermo_data.volume_coefficient(1, static_cast<int>(m) + 1) = c.c[m];
    set_state(c.t, c.p);
    EXPECT_NEAR(standard_g(1), c.expected_term, 1e-12 + 1e-10 * std::fabs(c.expected_term));
}

const double kRT298 = kR * 298.15;
const double kRT1000 = kR * 1000.0;
// Incompressible class 3 at 1000 K: I = c1 dT + c2 (T^2 - 298.15^2)/2 with c1 = 3e-5, c2 = 1e-8.
const double kExpansion = 3e-5 * 701.85 + 1e-8 * (1e6 - 88893.4225) / 2.0;

INSTANTIATE_TEST_SUITE_P(
    StandardGibbsEnergies, VolumeTerms,
    ::testing::Values(
        VolumeCase{"class1_none", 1, 1, 10.0, {}, 1000.0, 50.0, 0.0},
        VolumeCase{"class2_at_1_bar", 2, 2, 10.0, {}, 298.15, 1.0, 0.0},
        VolumeCase{"class2_at_11_bar", 2, 2, 10.0, {}, 298.15, 11.0, 10.0 * 10.0 * 0.1 / kRT298},
        VolumeCase{"class2_without_volume", 2, 2, 0.0, {}, 298.15, 11.0, 0.0},
        VolumeCase{"class3_incompressible_reference", 3, 3, 10.0, {3e-5, 1e-8}, 298.15, 1.0, 0.0},
        VolumeCase{"class3_incompressible_hot", 3, 3, 10.0, {3e-5, 1e-8}, 1000.0, 1.0,
                   10.0 * (std::exp(kExpansion) - 1.0) * 0.1 / kRT1000},
        VolumeCase{"class3_incompressible_pressed", 3, 3, 10.0, {3e-5, 1e-8}, 1000.0, 500.0,
                   (500.0 * std::exp(kExpansion) - 1.0) * 10.0 * 0.1 / kRT1000},
        // Birch-Murnaghan and Vinet at P = 0 stop at V1 = V0 at 298.15 K: the term is -V0.
        VolumeCase{"birch_murnaghan_zero_pressure", 3, 3, 10.0, {0, 0, 0, 0, 1.0, 0, 0, 0, 4.0, 0}, 298.15, 0.0,
                   -10.0 * 0.1 / kRT298},
        VolumeCase{"vinet_zero_pressure", 3, 51, 10.0, {0, 0, 0, 0, 1.0, 0, 0, 0, 4.0, 0}, 298.15, 0.0,
                   -10.0 * 0.1 / kRT298},
        // Exponential-integral model without compressibility data: P V1 - V0 with V1 = V0 e^I.
        VolumeCase{"exponential_integral_no_beta", 3, 97, 10.0, {0.01}, 298.15, 5.0,
                   (5.0 * std::exp(0.01) - 1.0) * 10.0 * 0.1 / kRT298}),
    [](const ::testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.id); });

TEST(StandardGibbsEnergies, PolynomialVolumeOfPitzerTypePhases)
{
    build_system({{" IDMX ", 0}, {" PIMZ ", 1}}, 0);
    set_ranges(1, {{6000.0, {0.0}}});
    set_volume(1, 3, 3, 10.0, {0.1, 0.01});
    set_state(308.15, 21.0);
    // V(T) = 10 + 0.1 * 10 + 0.01 * 100 = 12 cm3/mol; term V (P - 1) 0.1/RT.
    EXPECT_NEAR(standard_g(1), 12.0 * 20.0 * 0.1 / (kR * 308.15), 1e-13);
}

// G/RT as a function of P for constituent 1, and its pressure derivative, which is V * 0.1/RT.
double g_at(double p)
{
    calculation_control.pressure = p;
    return standard_g(1);
}

double scaled_volume(double p)
{
    const double h = 1e-3 * p;
    return (g_at(p + h) - g_at(p - h)) / (2.0 * h);
}

TEST(StandardGibbsEnergies, BirchMurnaghanTermIsTheIntegralOfTheTextbookEquation)
{
    // K = 1e6 / 10 = 1e5 bar, K' = 4.5. The derivative of the term in P is the volume, which must
    // satisfy P = 1.5 K (f^7 - f^5) [1 + 0.75 (K' - 4)(f^2 - 1)], f = (V1/V)^(1/3).
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{6000.0, {0.0}}});
    set_volume(1, 3, 3, 10.0, {2e-5, 0, 0, 0, 10.0, 0, 0, 0, 4.5, 0});
    set_state(600.0, 1.0);
    const double vf = 0.1 / (kR * 600.0);
    const double v1 = 10.0 * vf * std::exp(2e-5 * (600.0 - 298.15));
    for (double p : {2000.0, 50000.0}) {
        const double v = scaled_volume(p);
        const double f = std::cbrt(v1 / v);
        const double k = 1e5;
        const double p_eos = 1.5 * k * (std::pow(f, 7) - std::pow(f, 5)) * (1.0 + 0.75 * 0.5 * (f * f - 1.0));
        EXPECT_NEAR(p_eos, p, 1e-4 * p) << p;
        EXPECT_LT(v, v1);
    }
}

TEST(StandardGibbsEnergies, VinetTermIsTheIntegralOfTheTextbookEquation)
{
    // P = 3 K (1 - X) / X^2 exp(1.5 (K' - 1)(1 - X)), X = (V/V1)^(1/3), K = 2e5 bar, K' = 5.
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{6000.0, {0.0}}});
    set_volume(1, 3, 60, 8.0, {0, 0, 0, 0, 5.0, 0, 0, 0, 5.0, 0});
    set_state(298.15, 1.0);
    const double v1 = 8.0 * 0.1 / kRT298;
    for (double p : {1000.0, 100000.0}) {
        const double x = std::cbrt(scaled_volume(p) / v1);
        const double p_eos = 3.0 * 2e5 * (1.0 - x) / (x * x) * std::exp(1.5 * 4.0 * (1.0 - x));
        EXPECT_NEAR(p_eos, p, 1e-4 * p) << p;
    }
}

TEST(StandardGibbsEnergies, ExponentialIntegralModelVolumeSolvesItsEquation)
{
    // b = 1e6 * 5e-6 cm3/mol = 5, V0 = 10: u = V1/b = 2; beta = 2e-4 per bar. The pressure
    // derivative of the term is the volume b w, where E1(w) = E1(u) + (P - 1) beta e^-u.
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{6000.0, {0.0}}});
    set_volume(1, 3, 97, 10.0, {0, 0, 0, 0, 2e-4, 0, 0, 0, 5e-6, 0});
    set_state(298.15, 1.0);
    EXPECT_NEAR(g_at(1.0), 0.0, 1e-15);  // w = u at 1 bar
    const double b = 5.0 * 0.1 / kRT298;
    for (double p : {100.0, 2000.0}) {
        const double w = scaled_volume(p) / b;
        compute_exponential_integral(default_model_records(), w);
        EXPECT_NEAR(species_property_work.e1_value, 0.048900510708061 + (p - 1.0) * 2e-4 * std::exp(-2.0), 1e-8) << p;
    }
}

TEST(StandardGibbsEnergies, EinsteinModelGivesNoTermAtZeroPressure)
{
    build_system({{" IDMX ", 0}}, 1);
    set_ranges(1, {{6000.0, {1234.0}}});
    set_volume(1, 3, 80, 10.0, {1.5, 1.4, 350.0, 1.6, 1.0, 1.2, 0.5, 0.8, 2.0, 0});
    reference_state_data.reference_value(1, 1) = 3.0;
    reference_state_data.reference_value(1, 2) = 900.0;
    reference_state_data.reference_value(1, 3) = 4.0;
    for (double t : {298.15, 1000.0}) {
        set_state(t, 0.0);
        EXPECT_NEAR(standard_g(1), 1234.0 / (kR * t), 1e-14) << t;
        set_state(t, 1000.0);
        EXPECT_TRUE(std::isfinite(standard_g(1))) << t;
    }
}

// Magnetic Gibbs energy over RT, ln(beta + 1) f(tau), with the closed form of f.
double magnetic_g(double t, double tc, double beta, double p)
{
    const double d = 518.0 / 1125.0 + 11692.0 / 15975.0 * (1.0 / p - 1.0);
    const double tau = t / tc;
    double f = 0.0;
    if (tau <= 1.0) {
        f = 1.0 - (79.0 / (140.0 * p * tau) +
                   474.0 / 497.0 * (1.0 / p - 1.0) * (std::pow(tau, 3) / 6.0 + std::pow(tau, 9) / 135.0 + std::pow(tau, 15) / 600.0)) /
                      d;
    } else {
        f = -(std::pow(tau, -5) / 10.0 + std::pow(tau, -15) / 315.0 + std::pow(tau, -25) / 1500.0) / d;
    }
    return std::log(beta + 1.0) * f;
}

TEST(StandardGibbsEnergies, MagneticTermOnlyOutsideAPhaseModel)
{
    // Constituent 1 is a model constituent of a magnetic mixture phase (its term belongs to the
    // phase model); constituent 2 is pure condensed and carries its own.
    build_system({{" IDMX ", 0}, {" RKMPM", 1}}, 1);
    for (int j = 1; j <= 2; ++j) {
        set_ranges(j, {{6000.0, {-8000.0, 3.0}}});
        set_volume(j, 1, 13, 0.0);
        loaded_system.species_thermo_data.magnetic_critical_temperature[j] = 1043.0;
        loaded_system.species_thermo_data.magnetic_moment[j] = 2.22;
        loaded_system.species_thermo_data.structure_factor[j] = 0.4;
    }
    for (double t : {700.0, 1500.0}) {
        set_state(t, 1.0);
        ASSERT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, 2), ModelStatus::ok);
        const double g0 = (-8000.0 + 3.0 * t) / (kR * t);
        EXPECT_NEAR(equilibrium_results.standard_potential[1], g0, 1e-14) << t;
        EXPECT_NEAR(equilibrium_results.standard_potential[2], g0 + magnetic_g(t, 1043.0, 2.22, 0.4), 1e-10) << t;
    }
}

TEST(StandardGibbsEnergies, AdditionalVolumeSetsAddTermsAndLeaveTheDataAsTheyWere)
{
    build_system({{" IDMX ", 0}}, 2);
    set_ranges(1, {{6000.0, {0.0}}});
    set_ranges(2, {{6000.0, {0.0}}});
    // Incompressible sets at 298.15 K: each gives (P - 1) V0 0.1/RT.
    set_volume(1, 3, 3, 10.0);
    set_volume(2, 3, 3, 1.0);
    SpeciesModelData& extra = loaded_system.species_model_data;
    extra.extra_volume_count = 3;
    extra.extra_volume_constituent[1] = 1;
    extra.extra_volume[1] = 20.0;
    extra.extra_volume_constituent[2] = 1;
    extra.extra_volume[2] = 30.0;
    extra.extra_volume_constituent[3] = 2;
    extra.extra_volume[3] = 4.0;
    const SpeciesThermoData before = species_thermo_data;
    set_state(298.15, 3.0);
    ASSERT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, 2), ModelStatus::ok);
    EXPECT_NEAR(equilibrium_results.standard_potential[1], 2.0 * 60.0 * 0.1 / kRT298, 1e-14);
    EXPECT_NEAR(equilibrium_results.standard_potential[2], 2.0 * 5.0 * 0.1 / kRT298, 1e-14);
    EXPECT_EQ(species_thermo_data.molar_volume[1], before.molar_volume[1]);
    EXPECT_EQ(species_thermo_data.volume_coefficient.items, before.volume_coefficient.items);
}

TEST(StandardGibbsEnergies, ElectronAndDecimalLogarithmTerms)
{
    build_system({{" IDMX ", 0}}, 2);
    set_ranges(1, {{6000.0, {800.0}}});
    set_ranges(2, {{6000.0, {400.0}}});
    loaded_system.phase_model_extras.electron_constituent = 1;
    loaded_system.phase_header_data.log10_term_count = 1;
    loaded_system.phase_header_data.log10_term_constituent[1] = 2;
    loaded_system.phase_header_data.log10_term_a[2] = 50.0;
    loaded_system.phase_header_data.log10_term_b[2] = -0.25;
    set_state(1000.0, 0.0);
    ASSERT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, 2), ModelStatus::ok);
    EXPECT_NEAR(equilibrium_results.standard_potential[1], -0.5 * 800.0 / kRT1000, 1e-14);
    EXPECT_NEAR(equilibrium_results.standard_potential[2], 400.0 / kRT1000 + 0.05 - 0.25, 1e-14);

    set_state(1000.0, 4.0);  // ln P joins the electron's value at a positive pressure
    ASSERT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, 1), ModelStatus::ok);
    EXPECT_NEAR(equilibrium_results.standard_potential[1], -0.5 * (800.0 / kRT1000 + std::log(4.0)), 1e-14);
}

TEST(StandardGibbsEnergies, OnlyTheRequestedRangeIsWritten)
{
    build_system({{" IDMX ", 2}}, 1);
    for (int j = 1; j <= 3; ++j) set_ranges(j, {{6000.0, {100.0 * j}}});
    equilibrium_results.standard_potential.fill(-99.0);
    ASSERT_EQ(compute_standard_gibbs_energies(kExcessNone, 2, 2), ModelStatus::ok);
    EXPECT_EQ(equilibrium_results.standard_potential[1], -99.0);
    EXPECT_EQ(equilibrium_results.standard_potential[3], -99.0);
    EXPECT_NEAR(equilibrium_results.standard_potential[2], 200.0 / kRT1000, 1e-14);
}

TEST(StandardGibbsEnergies, VirialTableHoldsSelfTermsThenPairs)
{
    build_system({{" IDVD ", 3}}, 0);
    for (int j = 1; j <= 3; ++j) set_ranges(j, {{6000.0, {0.0}}});
    SpeciesThermoData& d = loaded_system.species_thermo_data;
    const double tc[] = {190.6, 305.3, 369.8};
    const double pc[] = {45.99, 48.72, 42.48};
    const double vc[] = {98.6, 145.5, 200.0};
    const double omega[] = {0.012, 0.099, 0.152};
    for (int j = 1; j <= 3; ++j) {
        d.critical_temperature[j] = tc[j - 1];
        d.critical_pressure[j] = pc[j - 1];
        d.critical_volume[j] = vc[j - 1];
        d.acentric_factor[j] = omega[j - 1];
    }
    set_state(400.0, 10.0);
    ASSERT_EQ(compute_standard_gibbs_energies(kExcessNone, 1, 3), ModelStatus::ok);
    const int pairs[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}};
    for (int s = 1; s <= 6; ++s) {
        EXPECT_EQ(species_property_work.virial_table[s],
                  compute_virial_coefficient(default_model_records(), pairs[s - 1][0], pairs[s - 1][1], 10.0, 400.0))
            << s;
    }
}

// Tsonopoulos f0 and f1 written out term by term.
double tsonopoulos(double tr, double omega)
{
    const double f0 = 0.1445 - 0.330 / tr - 0.1385 / (tr * tr) - 0.0121 / std::pow(tr, 3) - 0.000607 / std::pow(tr, 8);
    const double f1 = 0.0637 + 0.331 / (tr * tr) - 0.423 / std::pow(tr, 3) - 0.008 / std::pow(tr, 8);
    return f0 + omega * f1;
}

TEST(StandardGibbsEnergies, VirialCoefficientFollowsTheCorrelationAndCombiningRules)
{
    build_system({{" IDMX ", 3}}, 0);
    SpeciesThermoData& d = loaded_system.species_thermo_data;
    d.critical_temperature[1] = 190.6;
    d.critical_pressure[1] = 45.99;
    d.critical_volume[1] = 98.6;
    d.acentric_factor[1] = 0.012;
    d.critical_temperature[2] = 305.3;
    d.critical_pressure[2] = 48.72;
    d.critical_volume[2] = 145.5;
    d.acentric_factor[2] = 0.099;
    // Constituent 3 has no critical data.
    const double p = 20.0, t = 350.0;
    EXPECT_NEAR(compute_virial_coefficient(default_model_records(), 1, 1, p, t),
                tsonopoulos(t / 190.6, 0.012) * (p / 45.99) / (t / 190.6), 1e-15);

    // Pair: Tc = sqrt(Tc1 Tc2), omega the mean, Vc = ((Vc1^1/3 + Vc2^1/3)/2)^3,
    // Zc the mean of Pc Vc/(R Tc), Pc = Zc R Tc / Vc (R cancels).
    const double tc = std::sqrt(190.6 * 305.3);
    const double vc = std::pow((std::cbrt(98.6) + std::cbrt(145.5)) / 2.0, 3);
    const double zc_r = (45.99 * 98.6 / 190.6 + 48.72 * 145.5 / 305.3) / 2.0;
    const double pc = zc_r * tc / vc;
    EXPECT_NEAR(compute_virial_coefficient(default_model_records(), 1, 2, p, t),
                tsonopoulos(t / tc, (0.012 + 0.099) / 2.0) * (p / pc) / (t / tc), 1e-14);
    EXPECT_EQ(compute_virial_coefficient(default_model_records(), 3, 3, p, t), 0.0);
    EXPECT_EQ(compute_virial_coefficient(default_model_records(), 1, 3, p, t),
              compute_virial_coefficient(default_model_records(), 1, 1, p, t));
}

struct E1Case {
    double x;
    double e1;  // tabulated
};

TEST(StandardGibbsEnergies, ExponentialIntegralOnBothSidesOfOne)
{
    const E1Case cases[] = {{0.1, 1.822923958419390},
                            {0.5, 0.559773594776161},
                            {1.0, 0.219383934395520},
                            {1.0000001, 0.219383897607576},  // E1(1) - 1e-7 e^-1, to first order
                            {2.0, 0.048900510708061},
                            {10.0, 4.156968929685324e-06}};
    for (const E1Case& c : cases) {
        compute_exponential_integral(default_model_records(), c.x);
        EXPECT_NEAR(species_property_work.e1_value, c.e1, 1e-9 * c.e1 + 1e-13) << c.x;
        EXPECT_NEAR(species_property_work.e1_derivative, -std::exp(-c.x) / c.x, 1e-7 * std::exp(-c.x) / c.x) << c.x;
    }
}

}  // namespace
}  // namespace qv
