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

namespace qv {
namespace {

using testing::calculate;
using testing::component_count;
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
    double temperature;  // K
    double volume;       // dm3
    std::vector<double> amounts;  // mol of each system component
};

class GivenVolumeReportedPhases : public ::testing::TestWithParam<GivenVolumeCase> {};

// The state at the given volume fills it and is an equilibrium at the pressure it reports: the
// Gibbs energy of a calculation at that pressure, and the sum of the component amounts times
// their potentials.
TEST_P(GivenVolumeReportedPhases, IsTheEquilibriumAtItsPressure)
{
    const GivenVolumeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(c.file));
    ASSERT_EQ(component_count(), static_cast<std::int32_t>(c.amounts.size()));
    ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
    for (std::size_t k = 0; k < c.amounts.size(); ++k) {
        ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), c.amounts[k]), 0);
    }
    ASSERT_EQ(calculate(), 0);
    const double p = result("P");
    const double g = result("G");
    EXPECT_NEAR(result("V"), c.volume, 1e-6 * c.volume);
    double sum = 0.0;
    for (std::size_t k = 0; k < c.amounts.size(); ++k) {
        sum += c.amounts[k] * result("MU", 0, static_cast<std::int32_t>(k + 1));
    }
    EXPECT_NEAR(g, sum, 1e-7 * std::fabs(g));

    // At a pressure where the gas coexists with two condensed phases the volume is not fixed by
    // the pressure, nor the phase amounts: the Gibbs energy is.
    expect_equilibrium_at(p, g);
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
                        {1.88517, 1.54154, 0.830474}}),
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

}  // namespace
}  // namespace qv
