// Equilibria at a given volume of systems whose mixture phases the result step reports in other
// amounts than the minimiser holds (sites of a sublattice phase, pairs, quadruplets). The pressure
// search ends between two trials at one pressure and takes its final amounts from them: they
// must be the minimiser's, or the reported state is none of the two and far above the minimum.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::component_count;
using testing::component_potentials;
using testing::expect_general_certificate;
using testing::expect_no_phase_below;
using testing::load;
using testing::map_step;
using testing::result;
using testing::set_condition;

// The given volume cleared, the calculation at pressure p: its Gibbs energy is g.
void expect_equilibrium_at(double p, double g)
{
    ASSERT_EQ(set_condition("VT", 0, 0, 0.0), 0);
    ASSERT_EQ(set_condition("P", 0, 0, p), 0);
    ASSERT_EQ(calculate(), 0);
    EXPECT_NEAR(g, result("G"), 1e-7 * std::fabs(g));
}

struct GivenVolumeCase {
    const char* id;
    const char* file;
    double temperature;           // K
    double volume;                // dm3; 0: the volume of the calculation at `pressure`
    std::vector<double> amounts;  // mol of each system component
    double pressure = 0.0;        // bar, of the calculation whose volume is given
};

class GivenVolumeReportedPhases : public ::testing::TestWithParam<GivenVolumeCase> {};

// The state at the given volume fills it and is an equilibrium at the pressure it reports: the
// Gibbs energy of a calculation at that pressure, and the sum of the component amounts times
// their potentials. A case with a pressure gives the volume of the calculation at it: that
// pressure and its Gibbs energy come back, with the certificate of the state.
TEST_P(GivenVolumeReportedPhases, IsTheEquilibriumAtItsPressure)
{
    const GivenVolumeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(c.file));
    ASSERT_EQ(component_count(), static_cast<std::int32_t>(c.amounts.size()));
    ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    for (std::size_t k = 0; k < c.amounts.size(); ++k) {
        ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), c.amounts[k]), 0);
    }
    double volume = c.volume;
    double g_at_pressure = 0.0;
    if (c.pressure > 0.0) {
        ASSERT_EQ(set_condition("P", 0, 0, c.pressure), 0);
        ASSERT_EQ(calculate(), 0);
        volume = result("V");
        g_at_pressure = result("G");
    }
    ASSERT_EQ(set_condition("VT", 0, 0, volume), 0);
    ASSERT_EQ(calculate(), 0);
    const double p = result("P");
    const double g = result("G");
    EXPECT_NEAR(result("V"), volume, 1e-6 * volume);
    const std::vector<double> mu = component_potentials(static_cast<int>(c.amounts.size()));
    if (c.pressure > 0.0) {
        // The pressure whose volume was given, and its Gibbs energy.
        EXPECT_NEAR(p, c.pressure, 1e-4 * c.pressure);
        EXPECT_NEAR(g, g_at_pressure, 1e-9 * std::fabs(g_at_pressure));
        expect_general_certificate(c.amounts, c.temperature);
    }
    double sum = 0.0;
    for (std::size_t k = 0; k < c.amounts.size(); ++k) {
        sum += c.amounts[k] * result("MU", 0, static_cast<std::int32_t>(k + 1));
    }
    EXPECT_NEAR(g, sum, 1e-7 * std::fabs(g));

    // At a pressure where the gas coexists with two condensed phases the volume is not fixed by
    // the pressure, nor the phase amounts: the Gibbs energy is.
    expect_equilibrium_at(p, g);
    if (c.pressure > 0.0) expect_no_phase_below({c.id, c.file, c.temperature, p, c.amounts}, mu);
}

// Each case ended in a state 16 to 97 % above the minimum before.
INSTANTIATE_TEST_SUITE_P(
    GivenVolume, GivenVolumeReportedPhases,
    ::testing::Values(
        GivenVolumeCase{"sublattice_spinel_hot", "continuation_fe_ni_o.dat", 1637.9221198694956, 6.2105189721695524,
                        {0.32711790707072114, 0.82918341653369454, 0.47559694979949929}},
        GivenVolumeCase{"sublattice_spinel_hotter", "continuation_fe_ni_o.dat", 1980.8660052596902, 56.018600263240735,
                        {0.24934848840771562, 0.25582131127969981, 0.49814071369035701}},
        GivenVolumeCase{"pair_liquid", "pair_liquid_binary.dat", 1251.1938995989985, 0.3920512301661635,
                        {0.33274620981333303, 0.58622212880747393}},
        GivenVolumeCase{"quadruplet_melt", "oxysulfide_melt.dat", 1637.9221198694956, 6.2105189721695524,
                        {0.32711790707072114, 0.82918341653369454, 0.47559694979949929}},
        // The two liquids of a gap beside the gas and Cu2O: each end of the search ordered the
        // copies by amount, so that the sulfide-rich liquid was the first copy at one end and the
        // second at the other, and the two were mixed within one copy (G 1.5 kJ above the sum).
        GivenVolumeCase{"quadruplet_melt_gap", "oxysulfide_melt_gap.dat", 1480.2790534570745, 5.4323030197737472,
                        {1.88517, 1.54154, 0.830474}},
        // A real fluid far below its critical temperature: pressures that the pressure search or
        // the solve at the volume only passed on the way (tens to hundreds of bar, where the
        // fluid's dense root ends) left its equation of state unsolved there, and a state met at
        // 0.07 or 0.28 bar was refused with 701 as if its own fluid were unsolved. Liquid CO2
        // beside CaCO3 (the pressure search), water vapour beside CaCO3 and Ca(OH)2 (the solve
        // at the volume, whose pressure followed the gas from 1 bar).
        GivenVolumeCase{"dense_fluid_search", "fluid_water_lime.dat", 125.415912, 0.0, {0.2, 1.145338, 1e-5}, 0.069140042},
        GivenVolumeCase{"water_vapour_beside_solids", "fluid_water_lime.dat", 103.71231, 0.0, {1.405081, 0.116608, 1.290372},
                        0.27916261}),
    [](const auto& info) { return std::string(info.param.id); });

// A volume map solves its end points with their results, which the pressure search of a given
// volume then took as the minimiser's amounts: each state of the map must be the equilibrium at
// the pressure it reports. Fe-Ni-O at 1910 K from 64.3 dm3 towards 19.0 dm3; its first two
// states lay 20 % above the minimum before.
TEST(GivenVolume, AVolumeMapGivesTheEquilibriaAtItsPressures)
{
    constexpr double kT = 1910.3172866721393;
    const std::vector<double> amounts = {0.24550214339137677, 0.14052081329194593, 0.73134952470917292};
    constexpr double kStart = 64.268511621533477;
    constexpr double kEnd = 19.045082385325184;
    const auto start_map = [&] {
        load("continuation_fe_ni_o.dat");
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
        for (std::size_t k = 0; k < amounts.size(); ++k) {
            ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), amounts[k]), 0);
        }
    };
    ASSERT_NO_FATAL_FAILURE(start_map());
    struct State {
        double p, g, v;
    };
    std::vector<State> states;
    testing::MapStep step = map_step("VF", kStart, kEnd);
    ASSERT_EQ(step.info, 0);
    states.push_back({result("P"), result("G"), result("V")});
    EXPECT_NEAR(states.front().v, kStart, 1e-6 * kStart);
    step = map_step("VN");
    ASSERT_EQ(step.info, 0);
    states.push_back({result("P"), result("G"), result("V")});
    for (const State& s : states) {
        SCOPED_TRACE("at " + std::to_string(s.v) + " dm3");
        ASSERT_NO_FATAL_FAILURE(start_map());
        ASSERT_EQ(set_condition("P", 0, 0, s.p), 0);
        ASSERT_EQ(calculate(), 0);
        EXPECT_NEAR(s.g, result("G"), 1e-7 * std::fabs(s.g));
    }
}

// Two ends of the pressure search at one pressure, one of them a continued trial that held a phase
// gone at that pressure: the amounts interpolated between them held the magnetic liquid at
// activity 0.83 (gas_liquid_magnetic.dat, 562.7 K) and NaCl at 0.032 (aqueous_water.dat, 341 K),
// reported with INFO 0, G up to 3 kJ off the equilibrium at the reported pressure. Such a call
// now either fails or reports that equilibrium.
struct MixedEndsCase {
    const char* id;
    const char* file;
    double temperature;  // K
    double start_pressure;  // bar, of the calculation before
    double volume;       // dm3
    std::vector<double> amounts;
};

class GivenVolumeMixedEnds : public ::testing::TestWithParam<MixedEndsCase> {};

TEST_P(GivenVolumeMixedEnds, FailOrGiveTheEquilibriumAtTheirPressure)
{
    const MixedEndsCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(c.file));
    ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    ASSERT_EQ(set_condition("P", 0, 0, c.start_pressure), 0);
    testing::set_incoming_amounts(c.amounts);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
    if (calculate() != 0) return;
    const double p = result("P");
    const double g = result("G");
    std::int32_t phases = 0;
    std::int32_t info = 0;
    TQNOP(&phases, &info);
    for (std::int32_t q = 1; q <= phases; ++q) {
        if (result("A", q, 0) > 0.0) EXPECT_NEAR(result("AC", q, 0), 1.0, 1e-5) << "phase " << q;
    }
    expect_equilibrium_at(p, g);
}

INSTANTIATE_TEST_SUITE_P(
    GivenVolume, GivenVolumeMixedEnds,
    ::testing::Values(MixedEndsCase{"magnetic_liquid", "gas_liquid_magnetic.dat", 562.73373212934962, 21.140485614421948,
                                    0.0051958887574834901, {0.81226624481391541, 0.71323732883423141, 1.3914104046120077}},
                      MixedEndsCase{"salt_beside_water", "aqueous_water.dat", 340.95907857189798, 4.1950524777668559,
                                    0.055104101227889314, {0.93922942215765859, 0.43844781644956854, 1.9487268752892719}}),
    [](const auto& info) { return std::string(info.param.id); });


// ---------------------------------------------------------------------------------------------
// pair_liquid_binary.dat at a given volume of a few cm3: the liquid, A(s) and a trace of the gas of
// A and A2, three phases of a binary, one more than the minimiser's list at one pressure holds.
// Each phase's molar Cp, H, S and G are those of the phase alone at its composition, T and P: a
// calculation with the other phases eliminated, Cp from its H at T +- 0.05 K. The data's Cp are 0,
// so a phase's Cp is all from what it settles internally: the liquid's pairs, the gas's dimers.
// Both were reported 0.

struct PhaseAlone {
    double cp, h, s, g;  // per mole of the phase
};

// Phase p of pair_liquid_binary.dat alone with the component amounts b at t and p_bar.
PhaseAlone phase_alone(std::int32_t p, const std::vector<double>& b, double t, double p_bar)
{
    constexpr double kStep = 0.05;  // K
    const auto calculate_alone = [&](double temperature) {
        load("pair_liquid_binary.dat");
        for (std::int32_t q = 1; q <= 4; ++q) {
            std::int32_t info = 0;
            if (q != p) {
                TQCSP(&q, "ELIMINATED", 10, &info);
                EXPECT_EQ(info, 0);
            }
        }
        EXPECT_EQ(set_condition("T", 0, 0, temperature), 0);
        EXPECT_EQ(set_condition("P", 0, 0, p_bar), 0);
        for (std::size_t k = 0; k < b.size(); ++k) {
            if (b[k] > 0.0) {
                EXPECT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), b[k]), 0);
            }
        }
        EXPECT_EQ(calculate(), 0);
        return result("A", p);
    };
    calculate_alone(t - kStep);
    const double h_below = result("H");
    calculate_alone(t + kStep);
    const double h_above = result("H");
    const double n = calculate_alone(t);
    PhaseAlone a{(h_above - h_below) / (2.0 * kStep) / n, result("H") / n, result("S") / n, result("G") / n};
    expect_general_certificate(b, t);
    expect_no_phase_below({"phase alone", "pair_liquid_binary.dat", t, p_bar, b}, component_potentials(2), {p});
    return a;
}

class GivenVolumeThreePhases : public ::testing::TestWithParam<double> {};

TEST_P(GivenVolumeThreePhases, EachPhaseHasTheValuesOfThePhaseAlone)
{
    const double t = GetParam();
    const std::vector<double> amounts = {1.0, 0.4};
    const auto calculate_given_volume = [&] {
        ASSERT_NO_FATAL_FAILURE(load("pair_liquid_binary.dat"));
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(set_condition("VT", 0, 0, 0.024), 0);
        for (std::size_t k = 0; k < amounts.size(); ++k) {
            ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), amounts[k]), 0);
        }
        ASSERT_EQ(calculate(), 0);
    };
    ASSERT_NO_FATAL_FAILURE(calculate_given_volume());
    const double p = result("P");
    for (std::int32_t phase = 1; phase <= 3; ++phase) ASSERT_GT(result("A", phase), 0.0) << "phase " << phase;
    expect_general_certificate(amounts, t);
    expect_no_phase_below({"three phases", "pair_liquid_binary.dat", t, p, amounts}, component_potentials(2));

    ASSERT_NO_FATAL_FAILURE(calculate_given_volume());
    static constexpr const char* kMolar[] = {"CPM", "HM", "SM", "GM"};
    std::vector<double> gas;
    std::vector<double> liquid;
    for (const char* option : kMolar) {
        gas.push_back(result(option, 1));
        liquid.push_back(result(option, 2));
    }
    // The gas holds A as A(g) and A2(g); the liquid's end members are A and B.
    const std::vector<double> in_gas = {result("A", 1, 1) + 2.0 * result("A", 1, 2), 0.0};
    const std::vector<double> in_liquid = {result("A", 2, 1), result("A", 2, 2)};

    const auto expect_alone = [](const std::vector<double>& reported, const PhaseAlone& a, const char* phase) {
        const double values[] = {a.cp, a.h, a.s, a.g};
        EXPECT_NEAR(reported[0], values[0], 1e-5 * (1.0 + std::fabs(values[0]))) << phase << " Cp";
        EXPECT_GT(values[0], 1.0) << phase;
        for (std::size_t k = 1; k < 4; ++k) {
            EXPECT_NEAR(reported[k], values[k], 1e-7 * (1.0 + std::fabs(values[k]))) << phase << " " << kMolar[k];
        }
    };
    expect_alone(gas, phase_alone(1, in_gas, t, p), "gas");
    expect_alone(liquid, phase_alone(2, in_liquid, t, p), "liquid");
}

INSTANTIATE_TEST_SUITE_P(Temperatures, GivenVolumeThreePhases, ::testing::Values(700.0, 768.46, 900.0));

}  // namespace
}  // namespace qv
