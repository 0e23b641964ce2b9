// Conversion between G-form ranges and H298, S298, heat capacities and transition enthalpies.
#include <gtest/gtest.h>

#include <cmath>

#include "data/data_model.hpp"
#include "data/cp_form_data.hpp"
#include "data/gibbs_data_conversion.hpp"
#include "data/loaded_system.hpp"

namespace {

constexpr double kT0 = 298.15;
constexpr int kSlot = 7;

double g(int r, double t);

// Two G-form ranges of slot 7 at ranges 11 and 12 with an extra term in each.
void set_two_ranges()
{
    auto& d = qv::loaded_system.species_thermo_data;
    d.first_range[kSlot] = 11;
    d.range_count[kSlot] = 2;
    const double g1[6] = {-8000.0, 120.0, -22.0, -0.004, 2.0e-7, 60000.0};
    const double g2[6] = {-9500.0, 150.0, -28.0, 0.0, 0.0, 0.0};
    for (int k = 1; k <= 6; ++k) {
        d.gibbs_coefficient(11, k) = g1[k - 1];
        d.gibbs_coefficient(12, k) = g2[k - 1];
    }
    d.range_upper_temperature[11] = 700.0;
    d.range_upper_temperature[12] = 3000.0;
    d.extra_term_count[11] = 1;
    d.extra_term_coefficient(11, 1) = 3.5;
    d.extra_term_exponent(11, 1) = 0.5;
    d.extra_term_count[12] = 1;
    d.extra_term_coefficient(12, 1) = -40.0;
    d.extra_term_exponent(12, 1) = 99.0;
    for (int t = 2; t <= 6; ++t) {
        d.extra_term_coefficient(11, t) = 0.0;
        d.extra_term_coefficient(12, t) = 0.0;
        d.extra_term_exponent(11, t) = 1.0;
        d.extra_term_exponent(12, t) = 1.0;
    }
    // G is continuous at the transition, as the heat-capacity form (a jump in H and H/T in S)
    // can only describe such data.
    d.gibbs_coefficient(12, 1) += g(11, 700.0) - g(12, 700.0);
}

double g(int r, double t)
{
    const auto& d = qv::species_thermo_data;
    double value = d.gibbs_coefficient(r, 1) + d.gibbs_coefficient(r, 2) * t + d.gibbs_coefficient(r, 3) * t * std::log(t) +
                   d.gibbs_coefficient(r, 4) * t * t + d.gibbs_coefficient(r, 5) * t * t * t + d.gibbs_coefficient(r, 6) / t;
    const double e = d.extra_term_exponent(r, 1);
    const double x = d.extra_term_coefficient(r, 1);
    value += e == 99.0 ? x * std::log(t) : x * std::pow(t, e);
    return value;
}

// H = G - T dG/dT by a central difference, S = -dG/dT.
double enthalpy(int r, double t)
{
    const double step = 1e-3;
    return g(r, t) - t * (g(r, t + step) - g(r, t - step)) / (2 * step);
}
double entropy(int r, double t)
{
    const double step = 1e-3;
    return -(g(r, t + step) - g(r, t - step)) / (2 * step);
}

TEST(GibbsDataConversion, HeatCapacityFormMatchesEnthalpyAndEntropyOfTheRanges)
{
    set_two_ranges();
    qv::gibbs_data_to_cp_form(kSlot);
    const auto& cp = qv::cp_form_data;
    EXPECT_NEAR(cp.reference_enthalpy, enthalpy(11, kT0), 1e-4);
    EXPECT_NEAR(cp.reference_entropy, entropy(11, kT0), 1e-6);
    EXPECT_NEAR(cp.transition_enthalpy[1], enthalpy(12, 700.0) - enthalpy(11, 700.0), 1e-4);
    EXPECT_DOUBLE_EQ(cp.cp_coefficient(1, 1), 22.0);
    EXPECT_DOUBLE_EQ(cp.cp_coefficient(2, 1), 0.008);
    EXPECT_DOUBLE_EQ(cp.cp_coefficient(3, 1), -1.2e-6);
    EXPECT_DOUBLE_EQ(cp.cp_coefficient(4, 1), -120000.0);
    EXPECT_DOUBLE_EQ(cp.cp_extra_coefficient(1, 1), 3.5 * 0.5 * 0.5);  // x e (1 - e)
    EXPECT_DOUBLE_EQ(cp.cp_extra_coefficient(1, 2), -40.0);            // ln T term: y = x
}

TEST(GibbsDataConversion, RoundTripReproducesTheCoefficients)
{
    set_two_ranges();
    double before[2][7];
    for (int r = 11; r <= 12; ++r) {
        for (int k = 1; k <= 6; ++k) before[r - 11][k - 1] = qv::species_thermo_data.gibbs_coefficient(r, k);
        before[r - 11][6] = qv::species_thermo_data.extra_term_coefficient(r, 1);
    }
    qv::gibbs_data_to_cp_form(kSlot);
    qv::cp_form_to_gibbs_data(kSlot);
    for (int r = 11; r <= 12; ++r) {
        for (int k = 1; k <= 6; ++k) {
            EXPECT_NEAR(qv::species_thermo_data.gibbs_coefficient(r, k), before[r - 11][k - 1],
                        1e-9 * (1.0 + std::fabs(before[r - 11][k - 1])))
                << r << ' ' << k;
        }
        EXPECT_NEAR(qv::species_thermo_data.extra_term_coefficient(r, 1), before[r - 11][6], 1e-9) << r;
    }
}

TEST(GibbsDataConversion, AnchorsInTheFirstRangeAbove298)
{
    auto& d = qv::loaded_system.species_thermo_data;
    d.first_range[kSlot] = 21;
    d.range_count[kSlot] = 2;
    d.range_upper_temperature[21] = 298.15;  // not above 298.15: the anchor is range 2
    d.range_upper_temperature[22] = 2000.0;
    d.extra_term_count[21] = 0;
    d.extra_term_count[22] = 0;
    auto& cp = qv::cp_form_data;
    cp.reference_enthalpy = 1000.0;
    cp.reference_entropy = 50.0;
    cp.transition_enthalpy[1] = 0.0;
    for (int k = 1; k <= 2; ++k) {
        cp.cp_coefficient(1, k) = 30.0;
        for (int i = 2; i <= 4; ++i) cp.cp_coefficient(i, k) = 0.0;
    }
    cp.cp_coefficient(1, 1) = 10.0;  // a different Cp below 298.15 K must not shift the anchor values
    qv::cp_form_to_gibbs_data(kSlot);
    // Range 2 with Cp = 30: H = 1000 + 30 (T - T0), S = 50 + 30 ln(T/T0).
    const double t = 900.0;
    const double expected = 1000.0 + 30.0 * (t - kT0) - t * (50.0 + 30.0 * std::log(t / kT0));
    const double c1 = d.gibbs_coefficient(22, 1);
    const double c2 = d.gibbs_coefficient(22, 2);
    const double c3 = d.gibbs_coefficient(22, 3);
    EXPECT_NEAR(c1 + c2 * t + c3 * t * std::log(t), expected, 1e-8);
    EXPECT_EQ(d.gibbs_coefficient(22, 4), 0.0);  // b, c, d of 0 leave columns 4 to 6 at 0
    EXPECT_EQ(d.gibbs_coefficient(22, 6), 0.0);
}

TEST(GibbsDataConversion, SmallResultsBecomeExactZeros)
{
    auto& d = qv::loaded_system.species_thermo_data;
    d.first_range[kSlot] = 31;
    d.range_count[kSlot] = 2;
    d.range_upper_temperature[31] = 500.0;
    d.range_upper_temperature[32] = 1000.0;
    for (int r = 31; r <= 32; ++r) {
        d.extra_term_count[r] = 0;
        for (int k = 1; k <= 6; ++k) d.gibbs_coefficient(r, k) = 0.0;
    }
    // G = 25 T - 25 T ln T: H = 25 T, S = 25 ln T; at 298.15 K H298 is not small, so shift it.
    d.gibbs_coefficient(31, 1) = -25.0 * kT0 + 0.0005;
    d.gibbs_coefficient(31, 3) = -25.0;
    d.gibbs_coefficient(31, 2) = 25.0 * std::log(kT0) + 25.0 - 25.0 * std::log(kT0) - 0.000005;
    d.gibbs_coefficient(32, 1) = -25.0 * kT0 + 0.05;
    d.gibbs_coefficient(32, 3) = -25.0;
    d.gibbs_coefficient(32, 2) = d.gibbs_coefficient(31, 2);
    qv::gibbs_data_to_cp_form(kSlot);
    EXPECT_EQ(qv::cp_form_data.reference_enthalpy, 0.0);
    EXPECT_EQ(qv::cp_form_data.transition_enthalpy[1], 0.0);
}

}  // namespace
