// The partial properties reported for the constituents of pair, quadruplet and site phases,
// against values formed without them: the phase's own G, H, S and Cp (the amounts times the
// constituents' molar values must sum to them), GM = HM - T SM, and the partial enthalpy and heat
// capacity of a constituent on the plane of the potentials as its stoichiometry times the
// components' -T^2 d(mu/T)/dT from continuations at T +- dT; the system's Cp as the slope of its H
// between calculations at T +- dT.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvin/tq.h"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::constituent_count;
using testing::constituent_stoichiometry;
using testing::FileState;
using testing::load_state;
using testing::phase_count;
using testing::result;
using testing::set_condition;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

bool is_mixture(std::int32_t p)
{
    return !testing::is_pure_phase(p);
}

struct ConstituentValues {
    std::int32_t p = 0;
    std::int32_t c = 0;
    double amount = 0.0;
    double gm = 0.0, hm = 0.0, sm = 0.0, cpm = 0.0;
    std::vector<double> stoichiometry;
};

// The constituents the present mixture phases hold, with their molar values.
std::vector<ConstituentValues> held_constituents(std::size_t components)
{
    std::vector<ConstituentValues> out;
    for (std::int32_t p = 1; p <= phase_count(); ++p) {
        if (!is_mixture(p) || !(result("A", p, 0) > 0.0)) continue;
        for (std::int32_t c = 1; c <= constituent_count(p); ++c) {
            const double n = result("A", p, c);
            if (!(n > 0.0)) continue;
            out.push_back({p, c, n, result("GM", p, c), result("HM", p, c), result("SM", p, c), result("CPM", p, c),
                           constituent_stoichiometry(p, c, components)});
        }
    }
    return out;
}

class ReportedPartialProperties : public ::testing::TestWithParam<FileState> {};

// A pair liquid beside B(s), whose unlike pairs matched the like pairs' Cp only to the
// relaxation's rounding; the oxysulfide quadruplet melt with gas, whose pairs Cu2O and CuS hold
// amounts outside the span of what the melt holds; a site phase with a component absent from
// the system, whose oxygen stands at the floor.
const FileState kPairLiquidAndSolid{
    "pair_liquid_and_solid", "pair_liquid_binary.dat", 510.833774, 0.0755595, {0.95752429994544752, 0.99533849327276835}};
const FileState kOxysulfideMeltWithGas{"oxysulfide_melt_with_gas",
                                       "oxysulfide_melt.dat",
                                       1430.85714,
                                       25.9433,
                                       {1.3756207218862522, 0.61899822458980569, 0.97771111006440259}};
const FileState kSitePhaseWithoutOxygen{
    "site_phase_without_oxygen", "sublattices.dat", 352.068473, 28.7604, {0.58133130994704696, 0.41866869005295304, 0.0}};

INSTANTIATE_TEST_SUITE_P(States, ReportedPartialProperties,
                         ::testing::Values(kPairLiquidAndSolid, kOxysulfideMeltWithGas, kSitePhaseWithoutOxygen),
                         [](const ::testing::TestParamInfo<FileState>& info) { return std::string(info.param.label); });

TEST_P(ReportedPartialProperties, SumToThePhaseAndAgreeWithTheComponentPotentials)
{
    const FileState& s = GetParam();
    const std::size_t n = s.amounts.size();
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    testing::expect_general_certificate(s.amounts, s.t);
    const std::vector<double> mu = testing::component_potentials(static_cast<int>(n));
    const double rt = kR * s.t;

    // Amounts times molar values against the phase, and GM = HM - T SM for every constituent.
    const char* names[] = {"G", "H", "S", "CP"};
    const char* molar[] = {"GM", "HM", "SM", "CPM"};
    for (std::int32_t p = 1; p <= phase_count(); ++p) {
        if (!is_mixture(p) || !(result("A", p, 0) > 0.0)) continue;
        for (int k = 0; k < 4; ++k) {
            double sum = 0.0;
            double scale = 0.0;
            for (std::int32_t c = 1; c <= constituent_count(p); ++c) {
                const double term = result("A", p, c) * result(molar[k], p, c);
                sum += term;
                scale += std::fabs(term);
            }
            EXPECT_NEAR(sum, result(names[k], p, 0), 1e-9 * (scale + rt)) << names[k] << " of phase " << p;
        }
        for (std::int32_t c = 1; c <= constituent_count(p); ++c) {
            const double gm = result("GM", p, c);
            const double hm = result("HM", p, c);
            EXPECT_NEAR(gm, hm - s.t * result("SM", p, c), 1e-9 * (std::fabs(gm) + std::fabs(hm) + rt))
                << "phase " << p << " constituent " << c;
        }
    }

    // The continuations: H of each component from its potential, and each held constituent's HM.
    const std::vector<ConstituentValues> held = held_constituents(n);
    const double dt = 1e-4 * s.t;
    std::vector<std::vector<double>> mu_at(2);
    std::vector<std::vector<double>> hm_at(2);
    for (int side = 0; side < 2; ++side) {
        ASSERT_EQ(set_condition("T", 0, 0, s.t + (side ? dt : -dt)), 0);
        ASSERT_EQ(calculate(true), 0);
        mu_at[side] = testing::component_potentials(static_cast<int>(n));
        for (const ConstituentValues& v : held) hm_at[side].push_back(result("HM", v.p, v.c));
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        const ConstituentValues& v = held[i];
        double h = 0.0;
        double size = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const double h_component = mu[k] - s.t * (mu_at[1][k] - mu_at[0][k]) / (2.0 * dt);
            h += v.stoichiometry[k] * h_component;
            size += std::fabs(v.stoichiometry[k]);
        }
        EXPECT_NEAR(v.hm, h, 1e-4 * rt * size) << "HM of phase " << v.p << " constituent " << v.c;
        // The stencil's Cp of a relaxed phase carries the relaxation's rounding (0.5 % of the phase's).
        const double cp = (hm_at[1][i] - hm_at[0][i]) / (2.0 * dt);
        EXPECT_NEAR(v.cpm, cp, 1e-2 * (kR * size + std::fabs(cp))) << "CPM of phase " << v.p << " constituent " << v.c;
    }

    testing::expect_no_phase_below(s, mu);
}

// A melt's state, and whether the melt, listed once, may lie below the plane at a sample (the
// salt-metal melt's metal corner, which only two melts could hold).
struct MeltState {
    FileState state;
    testing::ListedOnce listed = testing::ListedOnce::above_plane;
};

class QuadrupletMeltPartialHeatCapacity : public ::testing::TestWithParam<MeltState> {};

// Quadruplet melts whose trace constituents' Cp came out of the stencil with its side points
// relaxed to forces of 1e-7 RT only: 0.1 to 40 J/(mol K) off, where the phase's Cp held its digits.
// The melt beside an X2 gas rich in A; the melt alone, with 0.9 % of one pair; the oxysulfide
// melt with gas, with Cu2O at 3e-4; the salt melt beside the metal.
INSTANTIATE_TEST_SUITE_P(
    States, QuadrupletMeltPartialHeatCapacity,
    ::testing::Values(
        MeltState{{"melt_beside_gas_rich_in_a", "three_cation_quadruplets_gas.dat", 1671.65, 1.0, {0.6642, 0.009737, 0.01663}}},
        MeltState{{"melt_alone_with_a_trace_pair", "three_cation_quadruplets.dat", 1669.75, 1.0, {0.1958, 0.0646, 0.06859}}},
        MeltState{{"oxysulfide_melt_rich_in_copper", "oxysulfide_melt.dat", 1468.79, 1.0, {0.8139, 0.002242, 0.02386}}},
        MeltState{{"salt_melt_beside_metal", "salt_metal_quadruplets.dat", 1158.479, 0.32032, {1.541177, 0.136705, 1.196288}},
                  testing::ListedOnce::may_split}),
    [](const ::testing::TestParamInfo<MeltState>& info) { return std::string(info.param.state.label); });

// Each held constituent's CPM against the slope of its HM between calculations of the same
// amounts at T +- 0.5 K and T +- 1 K (fourth order), to the stencil's accuracy: 1e-4 of the
// phase's molar Cp and of R.
TEST_P(QuadrupletMeltPartialHeatCapacity, IsTheSlopeOfThePartialEnthalpy)
{
    const FileState& s = GetParam().state;
    const testing::ListedOnce listed = GetParam().listed;
    const std::size_t n = s.amounts.size();
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const std::vector<ConstituentValues> held = held_constituents(n);
    std::vector<double> phase_cp(static_cast<std::size_t>(phase_count()) + 1, 0.0);
    for (const ConstituentValues& v : held) phase_cp[static_cast<std::size_t>(v.p)] = result("CPM", v.p, 0);
    // The search below the plane calculates other states.
    testing::expect_general_certificate(s.amounts, s.t);
    testing::expect_no_phase_below(s, testing::component_potentials(static_cast<int>(n)), {}, listed);

    const double dt = 0.5;
    const double steps[4] = {-2.0 * dt, -dt, dt, 2.0 * dt};
    std::vector<std::vector<double>> hm_at(4);
    for (std::size_t k = 0; k < 4; ++k) {
        const FileState stepped{s.label, s.file, s.t + steps[k], s.p, s.amounts};
        load_state(stepped);
        ASSERT_EQ(calculate(), 0);
        for (const ConstituentValues& v : held) hm_at[k].push_back(result("HM", v.p, v.c));
        testing::expect_general_certificate(s.amounts, stepped.t);
        testing::expect_no_phase_below(stepped, testing::component_potentials(static_cast<int>(n)), {}, listed);
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        const ConstituentValues& v = held[i];
        const double slope = (8.0 * (hm_at[2][i] - hm_at[1][i]) - (hm_at[3][i] - hm_at[0][i])) / (12.0 * dt);
        EXPECT_NEAR(v.cpm, slope, 1e-4 * (std::fabs(phase_cp[static_cast<std::size_t>(v.p)]) + kR))
            << "CPM of phase " << v.p << " constituent " << v.c << " of amount " << v.amount;
    }
}

// A state and the calls that make it: its incoming amounts, then, where `phase` is not 0, the
// potential of constituent `constituent` of phase `phase` (J/mol) in place of an amount, and TQCE
// twice.
struct HeatCapacityState {
    FileState state;
    std::int32_t phase = 0;
    std::int32_t constituent = 0;
    double mu = 0.0;
};

class SystemHeatCapacity : public ::testing::TestWithParam<HeatCapacityState> {};

// The system's Cp is that of its amounts held: the slope of H between calculations of the state's
// component amounts, closed, at T +- dT.
TEST_P(SystemHeatCapacity, IsTheSlopeOfTheEnthalpyAtTheAmountsHeld)
{
    const HeatCapacityState& c = GetParam();
    const std::size_t n = c.state.amounts.size();
    load_state(c.state);
    if (c.phase != 0) ASSERT_EQ(set_condition("MU", c.phase, c.constituent, c.mu), 0);
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(calculate(), 0);
    const double cp = result("CP", 0, 0);
    std::vector<double> held(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) held[k] = result("IA", 0, static_cast<std::int32_t>(k + 1));
    testing::expect_general_certificate(held, c.state.t);
    const std::vector<double> mu = testing::component_potentials(static_cast<int>(n));

    const double dt = 1e-4 * c.state.t;
    double h_at[2] = {};
    for (int side = 0; side < 2; ++side) {
        load_state({c.state.label, c.state.file, c.state.t + (side ? dt : -dt), c.state.p, held});
        ASSERT_EQ(calculate(), 0);
        h_at[side] = result("H", 0, 0);
    }
    const double slope = (h_at[1] - h_at[0]) / (2.0 * dt);
    EXPECT_NEAR(cp, slope, 1e-3 * std::fabs(slope) + 1e-6 * kR);

    testing::expect_no_phase_below(c.state, mu);
}

// The floor of 1e-6 on Cp/RT, taken constituent by constituent, cut what the phases' sums needed:
// the oxysulfide melt with gas, of Cp 3.8e-4 J/K, came out 1e-9. The three-cation quadruplet melt has no
// Cp in its data: its Cp/RT, 4e-6 per mole, is the quadruplets' shift alone, and the floor cut
// the share of its most abundant quadruplet (x 0.44, Cp/RT 3e-7) and left Cp 10 % low. It is made
// as it was found, with a potential of A(s) in place of the amount of A; it holds 0.0532 A,
// 1.2401 B and 1 X. The magnetic liquid beside a little Fe(s), which appears 0.16 K below: the
// stencil's point 0.2 K below found no Fe(s) to keep, and Cp came out 504 J/K against a slope of
// 545 J/K (-T d2G/dT2 from G alone: 545.0 J/K).
INSTANTIATE_TEST_SUITE_P(States, SystemHeatCapacity,
                         ::testing::Values(HeatCapacityState{kPairLiquidAndSolid}, HeatCapacityState{kOxysulfideMeltWithGas},
                                           HeatCapacityState{kSitePhaseWithoutOxygen},
                                           HeatCapacityState{{"magnetic_liquid_above_where_iron_appears",
                                                              "gas_liquid_magnetic.dat",
                                                              261.603416,
                                                              10.8243,
                                                              {0.86015119264908801, 0.17408357371523961, 0.0}}},
                                           HeatCapacityState{{"quadruplet_melt_without_cp_data",
                                                              "three_cation_quadruplets_gas.dat",
                                                              0x1.d0048e70c1c6dp+10,
                                                              0x1.2b2c5dfd1851ep+1,
                                                              {0x1.670cdbeca7d8fp-2, 0x1.3d7a784f6908cp+0, 1.0}},
                                                             3,
                                                             1,
                                                             -0x1.1330b74f03efdp+16}),
                         [](const ::testing::TestParamInfo<HeatCapacityState>& info) {
                             return std::string(info.param.state.label);
                         });

// The ionic liquid 1.3e-3 K above where its gas appears, as a given-volume calculation met it:
// every point of the temperature stencil below the state lies past that boundary, where the
// relaxation found no gas to keep. H and Cp are those of the assemblage held, the limits of the
// states above: the quadratic through H at T + 0.01, 0.02 and 0.03 K, at T and its slope there.
// The stencil that reached below put H 4 kJ and Cp 30 % off.
TEST(SystemHeatCapacity, AtAPhaseBoundaryIsThatOfTheAssemblageHeld)
{
    const FileState state{"ionic_liquid_beside_its_first_gas",
                          "ionic_liquid_many_compounds.dat",
                          0x1.e961ace7acd53p+10,
                          0x1.ddafcdd55838bp-5,
                          {2.5, 2.0}};
    load_state(state);
    ASSERT_EQ(calculate(), 0);
    ASSERT_GT(result("A", 1, 0), 0.0);
    testing::expect_general_certificate(state.amounts, state.t);
    const std::vector<double> mu = testing::component_potentials(2);
    const double h0 = result("H", 0, 0);
    const double cp = result("CP", 0, 0);

    constexpr double kStep = 0.01;  // K
    double h[4] = {h0, 0.0, 0.0, 0.0};
    for (int k = 1; k <= 3; ++k) {
        load_state({state.label, state.file, state.t + k * kStep, state.p, state.amounts});
        ASSERT_EQ(calculate(), 0);
        h[k] = result("H", 0, 0);
    }
    const double h_limit = 3.0 * h[1] - 3.0 * h[2] + h[3];
    const double slope = (-2.5 * h[1] + 4.0 * h[2] - 1.5 * h[3]) / kStep;
    // The quadratic's own error: Cp rises by a tenth over the three steps.
    EXPECT_NEAR(h0, h_limit, 1e-4 * std::fabs(h0));
    EXPECT_NEAR(cp, slope, 0.03 * slope);

    testing::expect_no_phase_below(state, mu);
}

}  // namespace
}  // namespace qv
