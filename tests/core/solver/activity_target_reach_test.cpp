// Temperature searches for a constituent's activity (TQCE "T" with an AT target): targets that a
// temperature reaches are found, against a closed form or a fresh calculation at the temperature
// found, and certified; targets that no temperature reaches fail with "no solution" (error 711),
// whether the search can tell at its first trial (an activity above 1 of a pure condensed
// constituent, of one in an ideal mixture or in a binary polynomial liquid convex over the
// range) or only after searching (a gas species, a liquid with an excess term that the first
// trial does not bound).
#include <cmath>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::kCertificatePotential;
using testing::kCertificateR;
using testing::result;
using testing::set_condition;

constexpr std::int32_t kNoSolution = 711;

struct ActivityTarget {
    const char* id;
    const char* file;
    std::vector<double> amounts;  // mol of each system component
    double pressure;              // bar
    const char* phase;
    const char* constituent;
    double activity;                // the target
    double start;                   // K, the first trial
    std::int32_t info;              // 0, or the code of an unreachable target
    double expected;                // K from a closed form; 0: checked by a fresh calculation at the T found
    const char* dormant = nullptr;  // a phase set dormant: it may lie below the plane
    const char* variable = "T";     // searched: T, or P (start in bar, at 1000 K)
    double temperature = 1000.0;    // K of a pressure search
};

void PrintTo(const ActivityTarget& c, std::ostream* os)
{
    *os << c.id;
}

constexpr double kR = kCertificateR;

// Ideal eutectic (A(s): Tm 1000 K, dH 10000 J). A(s) beside the liquid of x_A = 0.9:
// ln a = ln 0.9 + dH/R (1/T - 1/Tm). A(l) beside A(s): ln a = -dH/R (1/T - 1/Tm).
const double kSolidAtHalf = 1.0 / (1.0 / 1000.0 + kR * std::log(0.5 / 0.9) / 10000.0);
const double kLiquidAt085 = 1.0 / (1.0 / 1000.0 - kR * std::log(0.85) / 10000.0);
// The liquid dormant beside A(s): ln a_A(l) = -dH/R (1/T - 1/Tm) reaches ln 1.2 above Tm.
const double kDormantAt12 = 1.0 / (1.0 / 1000.0 - kR * std::log(1.2) / 10000.0);
// The polynomial liquid (convex at every temperature) dormant beside A(s) of G = -12000 + 10 T
// with no B: ln a_A(l) = (-12000 + 10 T) / RT reaches ln 1.2 above 1200 K.
const double kDormantPolynomialAt12 = 12000.0 / (10.0 - kR * std::log(1.2));
// A2 = 2 A, dG = 20000 J, at 0.1 bar: a gas species' target is its fugacity, as AC reads it, so
// the target 0.05 bar is x_A = 0.5, where 0.1 x_A^2 / x_A2 = 0.05 = exp(-20000 / RT).
const double kDimerAtHalf = 20000.0 / (kR * std::log(20.0));

// Oxygen alone beside iron and its oxides (G = a + b T): with no iron, iron's potential is its
// limit as iron comes in, 0 (Fe(s)) above about 1675 K, and ln a(Fe3O4) = 2 ln P +
// (1118000 - 710 T) / RT. The search once read the oxide as absent at every trial and ended 711.
const double kMagnetiteWithoutIron = 1118000.0 / (710.0 + kR * std::log(1e-3));

// Cu, O and S in equal amounts at 1000 K: Cu2S and a gas of SO2 with traces of O2 and S2, so
// that SO2's fugacity is P to 1e-9. SO2 is the gas's third constituent and the melt's second
// copy is phase 3: the search once took the constituent's index for that phase, moved it onto
// the first copy and searched S2's activity instead, 711.
const double kSulfurDioxideAtHalf = 0.5;

// clang-format off
const ActivityTarget kCases[] = {
    {"eutectic_solid_at_half", "minimiser_eutectic.dat", {0.9, 0.1}, 1.0, "A(s)", "A(s)", 0.5, 1200.0, 0, kSolidAtHalf},
    {"eutectic_liquid_at_085", "minimiser_eutectic.dat", {0.9, 0.1}, 1.0, "LIQUID", "A(l)", 0.85, 850.0, 0, kLiquidAt085},
    {"dormant_liquid_at_1_2", "minimiser_eutectic.dat", {0.9, 0.1}, 1.0, "LIQUID", "A(l)", 1.2, 900.0, 0, kDormantAt12, "LIQUID"},
    {"dormant_polynomial_liquid_at_1_2", "continuation_binary_liquid.dat", {1.0, 0.0}, 1.0, "LIQUID", "A(l)", 1.2, 1300.0, 0, kDormantPolynomialAt12, "LIQUID"},
    {"dimer_gas_at_half", "minimiser_dimer_gas.dat", {1.0}, 0.1, "GAS", "A", 0.05, 1500.0, 0, kDimerAtHalf},
    {"polynomial_liquid", "continuation_binary_liquid.dat", {0.4, 0.6}, 1.0, "LIQUID", "A(l)", 0.1, 1050.0, 0, 0.0},
    {"ionic_liquid_metal", "ionic_liquid_compounds.dat", {1.0, 0.3}, 1.0, "IONIC_LIQ", "A+1:Va", 0.5, 1500.0, 0, 0.0},
    // Near the peak of the activity over T (A(l) a little above 0.31 near 2240 K, the salt about
    // 0.99881 near 1650 K): found from either side, where the search closes in on that peak.
    {"polynomial_liquid_near_its_peak", "continuation_binary_liquid.dat", {0.4, 0.6}, 1.0, "LIQUID", "A(l)", 0.31, 1050.0, 0, 0.0},
    {"ionic_liquid_salt_near_its_peak", "ionic_liquid_compounds.dat", {1.0, 0.3}, 1.0, "IONIC_LIQ", "A+1:B-2", 0.9988, 1000.0, 0, 0.0},
    {"ionic_liquid_salt_near_its_peak_from_above", "ionic_liquid_compounds.dat", {1.0, 0.3}, 1.0, "IONIC_LIQ", "A+1:B-2", 0.9988, 2500.0, 0, 0.0},
    {"magnetite_without_iron", "iron_oxides.dat", {0.0, 1.0}, 1.0, "Fe3O4(s)", "Fe3O4(s)", 1e-3, 1600.0, 0, kMagnetiteWithoutIron},
    {"sulfur_dioxide_beside_a_melt_in_two_copies", "oxysulfide_melt_gap.dat", {1.0, 1.0, 1.0}, 1.0, "GAS", "SO2", 0.5, 1.0, 0, kSulfurDioxideAtHalf, nullptr, "P"},
    {"eutectic_solid_at_2", "minimiser_eutectic.dat", {0.9, 0.1}, 1.0, "A(s)", "A(s)", 2.0, 1200.0, kNoSolution, 0.0},
    {"eutectic_solid_just_above_1", "minimiser_eutectic.dat", {0.9, 0.1}, 1.0, "A(s)", "A(s)", 1.00001, 1200.0, kNoSolution, 0.0},
    {"eutectic_liquid_at_1_5", "minimiser_eutectic.dat", {0.9, 0.1}, 1.0, "LIQUID", "A(l)", 1.5, 1200.0, kNoSolution, 0.0},
    {"polynomial_liquid_at_2", "continuation_binary_liquid.dat", {0.4, 0.6}, 1.0, "LIQUID", "A(l)", 2.0, 1050.0, kNoSolution, 0.0},
    {"polynomial_compound_at_2", "continuation_binary_liquid.dat", {0.4, 0.6}, 1.0, "AB(s)", "AB(s)", 2.0, 1050.0, kNoSolution, 0.0},
    {"ionic_liquid_salt_at_2", "ionic_liquid_compounds.dat", {1.0, 0.3}, 1.0, "IONIC_LIQ", "A+1:B-2", 2.0, 1500.0, kNoSolution, 0.0},
    {"ionic_liquid_salt_above_its_peak", "ionic_liquid_compounds.dat", {1.0, 0.3}, 1.0, "IONIC_LIQ", "A+1:B-2", 0.999, 1500.0, kNoSolution, 0.0},
    {"dimer_gas_at_2", "minimiser_dimer_gas.dat", {1.0}, 10.0, "GAS", "A", 20.0, 3000.0, kNoSolution, 0.0},
    // Aqueous phases are left out above their highest temperature, so the trials there fail; the
    // solvent's (and a solute's) activity stays far above these targets below it. The search once
    // stopped beside the first failed trial and answered 0 with ln a off by 6.3 to 7.5.
    {"aqueous_solvent_above_its_range", "aqueous_gas_solubility.dat", {0.98329397743559743, 0.0}, 14.173566300097619, "AQUEOUS", "H2O", 0.000546741, 1120.7606129542928, kNoSolution, 0.0},
    {"argon_water_solvent_above_its_range", "aqueous_argon_gas.dat", {1.0, 0.0}, 16.787853079973175, "AQUEOUS", "H2O", 0.000769607, 1276.7437552927634, kNoSolution, 0.0},
    {"user_model_solute_above_its_range", "user_aqueous_gas_solubility.dat", {0.90465049324207381, 0.22888873555517106}, 2.195659859939207, "AQUEOUS", "CO2(aq)", 0.000759435, 2183.3228199222931, kNoSolution, 0.0},
    // Trials that kept one sign over the range stepped over the window of the other: a buffer
    // holds FeO(s) 2.2241 below the target in ln a above 4e-31 bar, and it meets the target only
    // in a hump between 1.9e-42 and 2.4e-39 bar; Fe in the magnetic liquid beside the gas of pure iron at 32 bar
    // stays above the target up to 3264 K, where all trials up to 1150 K and at 298.15 K lay.
    {"oxide_in_a_hump_of_low_pressures", "continuation_fe_ni_o.dat", {0.27735470548774721, 0.94684721567610064, 0.85704839100011976}, 0.54175580628301001, "FeO(s)", "FeO(s)", 0.733749, 0.54175580628301001, 0, 0.0, nullptr, "P", 577.82412963922036},
    {"liquid_iron_far_above_the_trials", "gas_liquid_magnetic.dat", {1.0, 0.0, 0.0}, 32.41378928134759, "LIQUID", "Fe", 0.0445209, 1099.8285120431613, 0, 0.0},
    // No iron beside NiO: with iron's potential its limit as iron comes in, an iron end member of
    // the spinel has ln a -8.09 at 298.15 K, -10.87 at 3000 K and -12.15 at 6000 K (plain
    // calculations with 1e-2 to 1e-8 mol of iron agree), never ln 0.518. The search once closed
    // on 298.15 K between continued trials that read it 7.4 below the target and a fresh one
    // that reads it absent, and answered there.
    {"spinel_iron_end_member_without_iron", "sublattices.dat", {0.0, 1.0, 1.0}, 53.160579532082309, "SPINEL", "Fe+3:O-2", 0.518277, 1118.2277502874663, kNoSolution, 0.0},
    // ln a of A3B4(s) rises through the target in B(s) + A2B5(s) near 550 K, stays above it in the
    // liquid up to about 1900 K, crosses it again there and falls below it beyond the gas at
    // 2100 K. Searched from 2360.7 K the trials closed on the maximum at the gas's kink (0.9 below
    // the target at 2125 K); with both limits below it too, the search answered 711.
    {"compound_met_beyond_a_maximum", "ionic_liquid_many_compounds.dat", {0.27845069632218983, 0.71726996938860565}, 0.45461223852379212, "A3B4(s)", "A3B4(s)", 0.00065137243078257682, 2360.727458005741, 0, 0.0},
    // Chloride at 95 bar beside salt: ln a falls through the target at 518.6 K, well inside the
    // liquid range; above about 610 K the water model has no liquid and the trials fail. Searched
    // from 952 K, the first trial and the retry below the upper limit both failed, and the search
    // ended with 705.
    {"chloride_below_the_range_searched_from_above", "aqueous_water.dat", {0.64595482080342848, 0.62001987960016181, 0.75932505162842601}, 95.220889962801735, "AQUEOUS", "Cl[-]", 1.4397978451761986, 952.24071636734629, 0, 0.0},
    // No B: AB3(s)'s activity follows the trace of B that the calculation raises for B's
    // potential. It crosses the target near 845 K and 1040 K in plain calculations, yet no state
    // of the system holds B: no temperature meets it.
    {"compound_without_one_component", "continuation_binary_liquid.dat", {1.0, 0.0}, 0.026290693904583905, "AB3(s)", "AB3(s)", 0.00095906560790729996, 1796.6648885693878, kNoSolution, 0.0},
};
// clang-format on

class ActivityTargetReach : public ::testing::TestWithParam<ActivityTarget> {
protected:
    void TearDown() override { close_all_units(); }
};

// With the case's dormant phase in `status` (DORMANT for the search; ELIMINATED for the
// certificate, whose plane that phase may lie below).
void set_up(const ActivityTarget& c, const char* status = "DORMANT")
{
    testing::load(c.file);
    testing::set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("P", 0, 0, c.pressure), 0);
    if (std::string(c.variable) == "P") {
        ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    }
    if (c.dormant == nullptr) return;
    std::int32_t p = testing::phase_index(c.dormant);
    std::int32_t info = 0;
    TQCSP(&p, status, static_cast<std::int64_t>(std::string(status).size()), &info);
    ASSERT_EQ(info, 0);
}

std::int32_t search_temperature(const ActivityTarget& c)
{
    const std::int32_t p = testing::phase_index(c.phase);
    const std::int32_t j = testing::constituent_index(p, c.constituent);
    EXPECT_EQ(set_condition("AT", p, j, c.activity), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {c.start, 0.0};
    std::int32_t info = 0;
    TQCE(c.variable, 1, &zero, &zero, vals, &info);
    return info;
}

double stoichiometry_sum(std::int32_t p, std::int32_t k, const std::vector<double>& weights)
{
    double s[8] = {};
    double mass = 0.0;
    std::int32_t info = 0;
    double sum = 0.0;
    for (std::int32_t c = 1; c <= testing::constituent_count(p); ++c) {
        TQSTPC(&p, &c, s, &mass, &info);
        sum += weights[static_cast<std::size_t>(c - 1)] * s[k];
    }
    return sum;
}

// No mixture phase lies below the plane of the potentials mu at temperature t and the pressure:
// each calculated alone at compositions over its constituents (each end member, each pair in equal
// parts, all together), from fresh starts; a composition the phase cannot hold fails and is passed
// over.
void expect_no_phase_below(const ActivityTarget& c, double t, double pressure, const std::vector<double>& mu)
{
    testing::load(c.file);
    const std::int32_t phases = testing::phase_count();
    const std::size_t n = mu.size();
    int sampled = 0;
    int checked = 0;
    for (std::int32_t p = 1; p <= phases; ++p) {
        const std::int32_t m = testing::constituent_count(p);
        if (m < 2 || (c.dormant != nullptr && p == testing::phase_index(c.dormant))) continue;
        ++sampled;
        std::vector<std::vector<double>> weights;
        for (std::int32_t a = 0; a < m; ++a) {
            std::vector<double> w(static_cast<std::size_t>(m), 0.0);
            w[static_cast<std::size_t>(a)] = 1.0;
            weights.push_back(w);
            for (std::int32_t b = a + 1; b < m; ++b) {
                std::vector<double> pair(static_cast<std::size_t>(m), 0.0);
                pair[static_cast<std::size_t>(a)] = pair[static_cast<std::size_t>(b)] = 0.5;
                weights.push_back(pair);
            }
        }
        weights.emplace_back(static_cast<std::size_t>(m), 1.0 / m);
        for (const std::vector<double>& w : weights) {
            testing::load(c.file);
            for (std::int32_t q = 1; q <= phases; ++q) {
                std::int32_t info = 0;
                if (q != p) TQCSP(&q, "ELIMINATED", 10, &info);
            }
            std::vector<double> b(n, 0.0);
            for (std::size_t k = 0; k < n; ++k) b[k] = stoichiometry_sum(p, static_cast<std::int32_t>(k), w);
            for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), b[k]), 0);
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            ASSERT_EQ(set_condition("P", 0, 0, pressure), 0);
            if (testing::calculate() != 0) continue;
            double plane = 0.0;
            double total = 0.0;
            for (std::size_t k = 0; k < n; ++k) {
                plane += b[k] * mu[k];
                total += std::fabs(b[k]);
            }
            EXPECT_GE(result("G"), plane - kCertificatePotential * kR * t * total) << "phase " << p;
            ++checked;
        }
    }
    if (sampled > 0) {
        EXPECT_GT(checked, 0);
    }
}

TEST_P(ActivityTargetReach, FindsAReachableTargetAndRefusesAnUnreachableOne)
{
    const ActivityTarget& c = GetParam();
    set_up(c);
    const std::int32_t info = search_temperature(c);
    ASSERT_EQ(info, c.info);
    if (info != 0) return;
    const double t = result("T");
    const double found = result(c.variable);
    if (c.expected > 0.0) {
        EXPECT_NEAR(found, c.expected, 1e-5 * c.expected);
    }
    const std::int32_t p = testing::phase_index(c.phase);
    const std::int32_t j = testing::constituent_index(p, c.constituent);
    // A gas species' activity reads as its fugacity in bar, which is what its target gives.
    const double read_as = c.activity;
    EXPECT_NEAR(std::log(result("AC", p, j)), std::log(read_as), 1e-5);
    // A plain calculation from a fresh start at the temperature found: the same activity,
    // and the certificate of that equilibrium.
    set_up(c, "ELIMINATED");
    ASSERT_EQ(set_condition(c.variable, 0, 0, found), 0);
    ASSERT_EQ(testing::calculate(), 0);
    if (c.dormant == nullptr) {
        EXPECT_NEAR(std::log(result("AC", p, j)), std::log(read_as), 1e-5);
    }
    testing::expect_general_certificate(c.amounts, t);
    const std::vector<double> mu = testing::component_potentials(static_cast<int>(c.amounts.size()));
    expect_no_phase_below(c, t, result("P"), mu);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActivityTargetReach, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ActivityTarget>& info) { return info.param.id; });

// The aqueous rows' 711 by plain calculations: wherever the aqueous phase holds its constituent
// over the temperature limits, the activity lies well above the target, and above the phase's
// range nothing reads it at all. No temperature meets these targets.
TEST(ActivityTarget, AqueousTargetsAreMetAtNoTemperatureWhereThePhaseExists)
{
    for (const ActivityTarget& c : kCases) {
        if (std::string(c.file).find("aqueous") == std::string::npos || c.info != kNoSolution) continue;
        SCOPED_TRACE(c.id);
        int held = 0;
        int beyond = 0;
        for (double t = 298.15; t <= 6000.0; t += 100.0) {
            set_up(c);
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            ASSERT_EQ(testing::calculate(), 0) << t;
            testing::expect_general_certificate(c.amounts, t);
            const std::int32_t p = testing::phase_index(c.phase);
            const double a = result("AC", p, testing::constituent_index(p, c.constituent));
            if (a > 0.0) {
                EXPECT_GT(std::log(a), std::log(c.activity) + 1.0) << t;
                EXPECT_EQ(beyond, 0) << t;
                ++held;
            } else {
                ++beyond;
            }
        }
        EXPECT_GT(held, 2);
        EXPECT_GT(beyond, 2);
    }
}

// CO2(aq) on the molality scale at 0.0445 bar, the gas alone present: plain calculations read its
// activity below the target at 298.15 K (where water is still liquid at that pressure) and above
// it from about 384 K, where water's saturation pressure is some 1.5 bar: the aqueous model holds
// no stable solution there. The search ends 711 rather than on that crossing.
TEST(ActivityTarget, AqueousTargetCrossedOnlyWhereWaterBoilsIsNotMet)
{
    const ActivityTarget c{"co2_beside_boiling_water",
                           "aqueous_gas_solubility.dat",
                           {0.64696371079115733, 0.3888530369370774},
                           0.044478241667063365,
                           "AQUEOUS",
                           "CO2(aq)",
                           0.0012061401580712367,
                           1715.8195051790708,
                           kNoSolution,
                           0.0};
    const auto plain_ln_activity = [&](double t) {
        set_up(c);
        EXPECT_EQ(set_condition("T", 0, 0, t), 0);
        EXPECT_EQ(testing::calculate(), 0) << t;
        testing::expect_general_certificate(c.amounts, t);
        const std::int32_t p = testing::phase_index(c.phase);
        return std::log(result("AC", p, testing::constituent_index(p, c.constituent)));
    };
    EXPECT_LT(plain_ln_activity(298.15), std::log(c.activity) - 0.5);
    EXPECT_GT(plain_ln_activity(450.0), std::log(c.activity) + 0.2);
    set_up(c);
    EXPECT_EQ(search_temperature(c), kNoSolution);
}

// The regular-gap fixture's liquid listed once, edited, written into `dir`: its path.
std::string one_copy_liquid(const testing::ScratchDirectory& dir, const char* name, const testing::Edit& edit)
{
    testing::Lines lines = testing::lines_of("minimiser_regular_gap.dat");
    lines[1] = "2 2 0 2 0";
    edit(&lines);
    const std::string path = dir.file(name);
    std::ofstream out(path);
    out << testing::joined(lines);
    return path;
}

// The regular liquid of L = 24943.53 J (critical point 1500 K) in one copy, with nothing else to
// hold the system at x_B = 0.5: a_A = 0.5 exp(L / 4RT) = 0.5 exp(750 / T). Above 1500 K the
// liquid is convex and a_A = 0.7 is met at T = 750 / ln 1.4. Below it the one copy holds one
// composition, x_B = 0.5, inside its gap, and a plain calculation reports a_A above 1 there; the
// search must meet a_A = 1.2 where the plain calculation does, at T = 750 / ln 2.4, whichever
// side of 1500 K it starts from.
TEST(ActivityTarget, ALiquidInOneCopyMeetsTheTargetWhereThePlainCalculationDoes)
{
    const testing::ScratchDirectory dir;
    const std::string path = one_copy_liquid(dir, "regular_liquid_one_copy.dat", testing::keep(18));
    const auto set_up_one_copy = [&] {
        testing::start_clean();
        ASSERT_EQ(testing::read_file(path, false), 0);
        testing::set_incoming_amounts({0.5, 0.5});
    };
    const std::int32_t liquid = 1;
    const std::int32_t a = 1;
    const auto search = [&](double activity, double start) {
        EXPECT_EQ(set_condition("AT", liquid, a, activity), 0);
        const std::int32_t zero = 0;
        const double vals[2] = {start, 0.0};
        std::int32_t info = 0;
        TQCE("T", 1, &zero, &zero, vals, &info);
        return info;
    };
    set_up_one_copy();
    ASSERT_EQ(search(0.7, 1800.0), 0);
    const double t = result("T");
    EXPECT_NEAR(t, 750.0 / std::log(1.4), 1e-5 * t);
    testing::expect_general_certificate({0.5, 0.5}, t);

    // Inside the gap: the one copy's state at x_B = 0.5 balances mass and its constituents lie on
    // the potentials, though its own pure A(l) (G = 0) lies below their plane.
    const double below = 750.0 / std::log(2.4);
    set_up_one_copy();
    ASSERT_EQ(search(1.2, 1000.0), 0);
    const double found = result("T");
    EXPECT_NEAR(found, below, 1e-5 * below);
    EXPECT_NEAR(std::log(result("AC", liquid, a)), std::log(1.2), 1e-5);
    const double g_found = result("G");
    set_up_one_copy();
    ASSERT_EQ(set_condition("T", 0, 0, found), 0);
    ASSERT_EQ(testing::calculate(), 0);
    EXPECT_NEAR(std::log(result("AC", liquid, a)), std::log(1.2), 1e-5);
    EXPECT_NEAR(result("G"), g_found, 1e-6 * kR * found);
    // G of the one copy at x_B = 0.5 by hand: RT ln 0.5 + L / 4.
    EXPECT_NEAR(result("G"), kR * found * std::log(0.5) + 24943.53 / 4.0, 1e-6 * kR * found);
    testing::expect_general_certificate({0.5, 0.5}, found);
    EXPECT_GT(result("MU", 0, 1), 1e-6 * kR * found);

    // The first trial at 1800 K lies where the liquid is convex; the range below 1500 K, where it
    // is not, still holds the root.
    set_up_one_copy();
    ASSERT_EQ(search(1.2, 1800.0), 0);
    EXPECT_NEAR(result("T"), below, 1e-5 * below);
    // With the low limit above 1500 K the liquid is convex over the whole range, where a_A is at
    // most 0.5 exp(750 / 1501) = 0.82: no temperature reaches 1.2, nor 1.0001.
    for (const double activity : {1.2, 1.0001}) {
        set_up_one_copy();
        const double low = 1501.0;
        std::int32_t info = 0;
        TQCLIM("TLOW", 4, &low, &info);
        ASSERT_EQ(info, 0);
        EXPECT_EQ(search(activity, 1800.0), kNoSolution) << activity;
    }
}

// One liquid alone at x_B = 0.5 with L = -30000 - 20 T ln T: a_A = 0.5 exp(L / 4RT) peaks at
// T = 1500 K and falls towards both limits, with the same single phase throughout. A target
// below the peak but above both limits' values is met inside the range: equal phases and one
// sign at the ends do not show that no temperature between them meets it.
TEST(ActivityTarget, ATargetMetInsideTheRangeOfOneUnchangedPhase)
{
    const testing::ScratchDirectory dir;
    const std::string path = one_copy_liquid(dir, "peaked_liquid.dat", [](testing::Lines* lines) {
        lines->resize(14);
        (*lines)[5] = "3 1 2 3";
        for (const char* l : {"2", "1 2 1", "-30000.0 0.0 -20.0", "0"}) lines->emplace_back(l);
    });
    const auto ln_activity = [](double t) { return std::log(0.5) + (-30000.0 - 20.0 * t * std::log(t)) / (4.0 * kR * t); };
    const double target = std::log(0.5) - 5.1;
    ASSERT_LT(ln_activity(298.15), target);
    ASSERT_LT(ln_activity(6000.0), target);
    ASSERT_GT(ln_activity(1500.0), target);
    for (const double start : {400.0, 1500.0, 5000.0}) {
        testing::start_clean();
        ASSERT_EQ(testing::read_file(path, false), 0);
        testing::set_incoming_amounts({0.5, 0.5});
        ASSERT_EQ(set_condition("AT", 1, 1, std::exp(target)), 0);
        const std::int32_t zero = 0;
        const double vals[2] = {start, 0.0};
        std::int32_t info = 0;
        TQCE("T", 1, &zero, &zero, vals, &info);
        ASSERT_EQ(info, 0) << start;
        const double t = result("T");
        // Either root; the closed form at the temperature found meets the target.
        EXPECT_NEAR(ln_activity(t), target, 1e-6) << start;
        EXPECT_NEAR(std::log(result("AC", 1, 1)), target, 1e-5) << start;
        testing::expect_general_certificate({0.5, 0.5}, t);
    }
}

// A gas constituent's AC read at one state and set as its AT target from another start: the
// temperature search returns to that state. Graphite beside CO and CO2 (3 mol C, 2 mol O; all CO
// would take 2 mol C, so graphite stays) fixes the fugacity of CO at each T and P, rising with T
// (CO2 + C = 2 CO takes up heat), so that one temperature meets the target. AC is a fugacity in the
// user pressure unit for the ideal gas and the real fluid alike; the target must mean the same at
// every pressure and in every unit.
struct GasRoundTrip {
    const char* id;
    const char* file;
    double pressure;      // in `unit`
    const char* unit;     // user pressure unit
    const char* species;  // the constituent whose AC becomes the target
};

void PrintTo(const GasRoundTrip& c, std::ostream* os)
{
    *os << c.id;
}

// clang-format off
const GasRoundTrip kRoundTrips[] = {
    {"ideal_gas_at_0_1_bar", "gas_carbon_oxides.dat", 0.1, "bar", "CO"},
    {"ideal_gas_at_1_bar", "gas_carbon_oxides.dat", 1.0, "bar", "CO"},
    {"ideal_gas_at_30_bar", "gas_carbon_oxides.dat", 30.0, "bar", "CO"},
    {"ideal_gas_co2_at_30_bar", "gas_carbon_oxides.dat", 30.0, "bar", "CO2"},
    {"ideal_gas_at_30_atm", "gas_carbon_oxides.dat", 30.0, "atm", "CO"},
    {"real_fluid_at_0_1_bar", "fluid_carbon_oxides.dat", 0.1, "bar", "CO"},
    {"real_fluid_at_1_bar", "fluid_carbon_oxides.dat", 1.0, "bar", "CO"},
    {"real_fluid_at_30_bar", "fluid_carbon_oxides.dat", 30.0, "bar", "CO"},
    {"real_fluid_co2_at_30_bar", "fluid_carbon_oxides.dat", 30.0, "bar", "CO2"},
    {"real_fluid_at_30_atm", "fluid_carbon_oxides.dat", 30.0, "atm", "CO"},
};
// clang-format on

class GasActivityRoundTrip : public ::testing::TestWithParam<GasRoundTrip> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(GasActivityRoundTrip, ReadACSetAsTargetReturnsToItsState)
{
    const GasRoundTrip& c = GetParam();
    const std::vector<double> amounts = {3.0, 2.0};
    constexpr double kStateT = 1000.0;
    const auto set_up_at = [&](double t) {
        testing::load(c.file);
        ASSERT_EQ(testing::change_unit("PRESSURE", c.unit), 0);
        testing::set_incoming_amounts(amounts);
        ASSERT_EQ(set_condition("P", 0, 0, c.pressure), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    };
    set_up_at(kStateT);
    ASSERT_EQ(testing::calculate(), 0);
    const std::int32_t gas = testing::phase_index("GAS");
    const std::int32_t j = testing::constituent_index(gas, c.species);
    const double fugacity = result("AC", gas, j);
    std::vector<double> state;
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p) state.push_back(result("A", p, 0));
    for (std::int32_t k = 1; k <= testing::constituent_count(gas); ++k) state.push_back(result("A", gas, k));

    set_up_at(800.0);
    ASSERT_EQ(set_condition("AT", gas, j, fugacity), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {800.0, 0.0};
    std::int32_t info = 0;
    TQCE("T", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);
    const double t = result("T");
    EXPECT_NEAR(t, kStateT, 1e-3);
    EXPECT_NEAR(std::log(result("AC", gas, j)), std::log(fugacity), 1e-6);
    std::size_t i = 0;
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p, ++i)
        EXPECT_NEAR(result("A", p, 0), state[i], 1e-6) << "phase " << p;
    for (std::int32_t k = 1; k <= testing::constituent_count(gas); ++k, ++i) {
        EXPECT_NEAR(result("A", gas, k), state[i], 1e-6 * amounts[0]) << "constituent " << k;
    }
    testing::expect_general_certificate(amounts, t);
    const std::vector<double> mu = testing::component_potentials(static_cast<int>(amounts.size()));
    const double bar = c.pressure * (std::string(c.unit) == "atm" ? 1.01325 : 1.0);
    testing::expect_no_phase_below({c.id, c.file, t, bar, amounts}, mu);
}

INSTANTIATE_TEST_SUITE_P(Gases, GasActivityRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<GasRoundTrip>& info) { return info.param.id; });

}  // namespace
}  // namespace qv
