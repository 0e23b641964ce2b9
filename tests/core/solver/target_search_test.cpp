// Target calculations through TQCE: the variable at which a phase forms or precipitates, or a
// property reaches its value, against closed forms; constant-volume pressures; the failures.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "data/data_model.hpp"
#include "quorvin/tq.h"
#include "solver/shared/target_search_state.hpp"

namespace qv {
namespace {

using testing::load;
using testing::phase_index;
using testing::result;
using testing::set_condition;
using testing::set_incoming_amounts;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

std::int32_t calculate(const std::string& option, double start, double end = 0.0, std::int32_t indexp = 0,
                       std::int32_t indexc = 0)
{
    const double vals[2] = {start, end};
    std::int32_t info = 0;
    TQCE(option.data(), static_cast<std::int64_t>(option.size()), &indexp, &indexc, vals, &info);
    return info;
}

// A phase that forms at a temperature (an excess of the gas keeps the potentials defined on both sides), found by a formation target of value 0 (the phase's
// activity reaches 1), against dH/dS of the reaction; 1 bar.
struct FormationCase {
    const char* id;
    const char* file;
    const char* phase;
    double a, b;       // incoming amounts of the two components, mol
    double start;      // K
    double expected;   // K
};

class TemperatureFormationTarget : public ::testing::TestWithParam<FormationCase> {};

TEST_P(TemperatureFormationTarget, FindsTheTemperatureOfTheClosedForm)
{
    const FormationCase& c = GetParam();
    load(c.file);
    set_incoming_amounts({c.a, c.b});
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(set_condition("A", phase_index(c.phase), 0, 0.0), 0);
    ASSERT_EQ(calculate("T", c.start), 0);
    EXPECT_NEAR(result("T"), c.expected, 1e-4 * c.expected) << c.id;
}

// CaCO3 = CaO + CO2: dG = 178000 - 150 T J, T = 1186.67 K with the gas at 1 bar of CO2.
// AB(s) = A(s) + B(g): dG = 100000 - 80 T J, T = 1250 K.
// Ideal eutectic (A(s): Tm 1000 K, dH 10000 J; B(s): Tm 1200 K, dH 12000 J): B(s) joins at the
// eutectic, where both Schroeder-van Laar liquidus fractions add to 1: 692.3460809021412 K
// (bisection, x_A = 0.5859947619654517). With the liquid in two copies the liquid forms there from
// the two solids whichever copy the target names: the solids can hold the system, so naming the
// second copy does not ask for a second liquid.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemperatureFormationTarget,
    ::testing::Values(FormationCase{"carbonate_from_below", "minimiser_carbonate.dat", "CaO(s)", 1.0, 1.5, 1000.0,
                                    1186.6666666666667},
                      FormationCase{"carbonate_from_above", "minimiser_carbonate.dat", "CaO(s)", 1.0, 1.5, 1400.0,
                                    1186.6666666666667},
                      FormationCase{"decomposition", "decomposition.dat", "A(s)", 1.0, 1.5, 1000.0, 1250.0},
                      FormationCase{"eutectic", "minimiser_eutectic.dat", "B(s)", 0.9, 0.1, 900.0,
                                    692.3460809021412},
                      FormationCase{"liquid_first_copy_from_solids", "eutectic_liquid_copies.dat", "LIQUID#1",
                                    0.9, 0.1, 600.0, 692.3460809021412},
                      FormationCase{"liquid_second_copy_from_solids", "eutectic_liquid_copies.dat", "LIQUID#2",
                                    0.9, 0.1, 600.0, 692.3460809021412}),
    [](const ::testing::TestParamInfo<FormationCase>& info) { return info.param.id; });

TEST(TargetSearch, PrecipitationFromTheLiquidFindsTheLiquidus)
{
    // 0.9 mol A, 0.1 mol B: A(s) precipitates where ln 0.9 = -dH/R (1/T - 1/Tm), T = 919.4539017416897 K.
    load("minimiser_eutectic.dat");
    set_incoming_amounts({0.9, 0.1});
    ASSERT_EQ(set_condition("A", phase_index("LIQUID"), 0, -1.0), 0);
    ASSERT_EQ(calculate("T", 1100.0), 0);
    EXPECT_NEAR(result("T"), 919.4539017416897, 1e-3);
    EXPECT_NEAR(result("A", phase_index("A(s)"), 1), 0.0, 1e-6);
}

TEST(TargetSearch, PrecipitationBesideACopyOfTheLiquidPicksTheSolid)
{
    // The ideal liquid of the eutectic in two copies: the second copy only ever sits on the
    // composition of the first, at activity 1, and is that liquid. A(s) precipitates from 0.9 mol A,
    // 0.1 mol B where ln 0.9 = -dH/R (1/T - 1/Tm), T = 919.4539017416897 K.
    load("eutectic_liquid_copies.dat");
    set_incoming_amounts({0.9, 0.1});
    ASSERT_EQ(set_condition("A", phase_index("LIQUID#1"), 0, -1.0), 0);
    ASSERT_EQ(calculate("T", 1100.0), 0);
    EXPECT_NEAR(result("T"), 919.4539017416897, 1e-3);
    const int picked = target_search_state.target_phase;
    ASSERT_GT(picked, 0);
    EXPECT_EQ(testing::trimmed(phase_table.phase_name[picked]), " A(s)");
}

// Regular solution, L = 3 R 1000 J (critical point 1500 K), in two copies, G of the pure liquids 0:
// a second liquid separates from x_B = x at the binodal, where ln((1 - x) / x) = L (1 - 2 x) / (R T),
// so T = 3000 (1 - 2 x) / ln((1 - x) / x) K, and it separates at the conjugate x_B = 1 - x. Solved
// afresh above the binodal, the second copy sits on the composition of the first and cannot form
// (-1e6) all the way to the upper limit, so a search started there finds its first genuine value
// at the lower limit and has to close in from there.
struct BinodalCase {
    const char* id;
    double x;         // x_B of the system
    double start;     // K
    double expected;  // K
};

// Binodal temperatures from the closed form above.
const BinodalCase kBinodalCases[] = {
    {"x02_from_1250", 0.2, 1250.0, 1298.425536800067}, {"x02_from_1000", 0.2, 1000.0, 1298.425536800067},
    {"x01_from_1000", 0.1, 1000.0, 1092.2870719522048}, {"x03_from_1350", 0.3, 1350.0, 1416.2670013725942},
    {"x04_from_700", 0.4, 700.0, 1479.782077425859},    {"x02_from_1450", 0.2, 1450.0, 1298.425536800067},
    {"x01_from_1450", 0.1, 1450.0, 1092.2870719522048}, {"x03_from_1600", 0.3, 1600.0, 1416.2670013725942},
    {"x04_from_2500", 0.4, 2500.0, 1479.782077425859},
};

void PrintTo(const BinodalCase& c, std::ostream* os) { *os << c.id; }

std::string binodal_case_name(const ::testing::TestParamInfo<BinodalCase>& info) { return info.param.id; }

// The second liquid at the binodal found at t: no amount, activity 1, the conjugate composition,
// the component potentials of both liquids, and the certificate of the equilibrium.
void expect_second_liquid_at_binodal(const BinodalCase& c, double t)
{
    const std::int32_t first = phase_index("LIQUID#1");
    const std::int32_t second = phase_index("LIQUID#2");
    EXPECT_NEAR(t, c.expected, 1e-3) << c.id;

    // The first liquid still carries the whole system.
    EXPECT_NEAR(result("A", first, 0), 1.0, 1e-9) << c.id;
    EXPECT_NEAR(result("XC", first, 2), c.x, 1e-6) << c.id;
    EXPECT_EQ(result("A", second, 0), 0.0) << c.id;
    EXPECT_NEAR(result("AC", second, 0), 1.0, 1e-6) << c.id;
    EXPECT_NEAR(result("XC", second, 1), c.x, 1e-4) << c.id;
    EXPECT_NEAR(result("XC", second, 2), 1.0 - c.x, 1e-4) << c.id;
    EXPECT_NEAR(result("XP", second, 2), 1.0 - c.x, 1e-4) << c.id;

    // Both liquids share the component potentials: mu_A = R T ln x_A + L x_B^2 in either.
    constexpr double kL = 24943.53;  // J/mol, the file's interaction parameter
    const double xa = result("XC", second, 1);
    const double xb = result("XC", second, 2);
    EXPECT_NEAR(result("MU", 0, 1), kR * t * std::log(xa) + kL * xb * xb, 1e-5 * kR * t) << c.id;
    EXPECT_NEAR(result("MU", 0, 2), kR * t * std::log(xb) + kL * xa * xa, 1e-5 * kR * t) << c.id;

    const std::vector<testing::CertifiedConstituent> liquids = {
        {"LIQUID#1", "A(l)", {1.0, 0.0}, 0.0, 0.0},
        {"LIQUID#1", "B(l)", {0.0, 1.0}, 0.0, 0.0},
        {"LIQUID#2", "A(l)", {1.0, 0.0}, 0.0, 0.0},
        {"LIQUID#2", "B(l)", {0.0, 1.0}, 0.0, 0.0},
    };
    testing::expect_certificate(liquids, {1.0 - c.x, c.x}, t);
}

class PrecipitationOfASecondLiquid : public ::testing::TestWithParam<BinodalCase> {};

TEST_P(PrecipitationOfASecondLiquid, FindsTheBinodalAndTheConjugateComposition)
{
    const BinodalCase& c = GetParam();
    load("minimiser_regular_gap.dat");
    set_incoming_amounts({1.0 - c.x, c.x});
    ASSERT_EQ(set_condition("A", phase_index("LIQUID#1"), 0, -1.0), 0);
    ASSERT_EQ(calculate("T", c.start), 0) << c.id;
    expect_second_liquid_at_binodal(c, result("T"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrecipitationOfASecondLiquid, ::testing::ValuesIn(kBinodalCases),
                         binodal_case_name);

// The same binodal asked for as the formation of the copy: the first copy carries the system,
// the second reaches activity 1 at the conjugate composition.
class FormationOfASecondLiquid : public ::testing::TestWithParam<BinodalCase> {};

TEST_P(FormationOfASecondLiquid, FindsTheBinodalAndTheConjugateComposition)
{
    const BinodalCase& c = GetParam();
    load("minimiser_regular_gap.dat");
    set_incoming_amounts({1.0 - c.x, c.x});
    ASSERT_EQ(set_condition("A", phase_index("LIQUID#2"), 0, 0.0), 0);
    ASSERT_EQ(calculate("T", c.start), 0) << c.id;
    expect_second_liquid_at_binodal(c, result("T"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FormationOfASecondLiquid, ::testing::ValuesIn(kBinodalCases), binodal_case_name);

TEST(TargetSearch, AmountAtWhichASolidJoinsTheLiquid)
{
    // 950 K, 1 mol A: B(s) forms once the liquid holds x_B = exp(-12000/R (1/950 - 1/1200)) =
    // 0.7286918098201576, that is after 2.68584523503374 mol B.
    load("minimiser_eutectic.dat");
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 950.0), 0);
    ASSERT_EQ(set_condition("A", phase_index("B(s)"), 0, 0.0), 0);
    const std::int32_t liquid = phase_index("LIQUID");
    ASSERT_EQ(calculate("IA", 0.5, 5.0, liquid, 2), 0);
    EXPECT_NEAR(result("A", liquid, 2), 2.68584523503374, 1e-5);
}

TEST(TargetSearch, AmountNegativeOverTheWholeRangeIsCode13WithoutAnEquilibrium)
{
    load("minimiser_eutectic.dat");
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 950.0), 0);
    ASSERT_EQ(set_condition("A", phase_index("B(s)"), 0, 0.0), 0);
    EXPECT_EQ(calculate("IA", -2.0, 0.0, phase_index("LIQUID"), 2), 713);
}

// Constant Cp = 30 J/(mol K), 2 mol of an ideal gas at 1 bar: H = 60 T J, S = 2 (30 + 30 ln T) J/K.
struct PropertyCase {
    const char* id;
    const char* keyword;
    double value;     // J or J/K
    double expected;  // K
};

class PropertyTarget : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(PropertyTarget, FindsTheTemperatureOfTheProperty)
{
    const PropertyCase& c = GetParam();
    load("constant_cp_gas.dat");
    ASSERT_EQ(set_condition("IA", 0, 1, 2.0), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(set_condition(c.keyword, 0, 0, c.value), 0);
    ASSERT_EQ(calculate("T", 500.0), 0);
    EXPECT_NEAR(result("T"), c.expected, 1e-6 * c.expected) << c.id;
    EXPECT_NEAR(result(c.keyword), c.value, 1e-6 * std::fabs(c.value)) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Cases, PropertyTarget,
                         ::testing::Values(PropertyCase{"enthalpy", "H", 60000.0, 1000.0},
                                           PropertyCase{"entropy", "S", 2.0 * (30.0 + 30.0 * std::log(1500.0)),
                                                        1500.0}),
                         [](const ::testing::TestParamInfo<PropertyCase>& info) { return info.param.id; });

TEST(TargetSearch, EnthalpyBetweenTwoAssemblagesSplitsTheReaction)
{
    // AB(s) = A(s) + B(g) at 1250 K takes 100000 J per mol; H = -40000 J leaves 0.4 mol AB(s).
    load("decomposition.dat");
    set_incoming_amounts({1.0, 1.0});
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(set_condition("H", 0, 0, -40000.0), 0);
    ASSERT_EQ(calculate("T", 1000.0), 0);
    EXPECT_NEAR(result("T"), 1250.0, 1e-3);
    EXPECT_NEAR(result("A", phase_index("AB(s)"), 1), 0.4, 1e-6);
    EXPECT_NEAR(result("A", phase_index("GAS"), 1), 0.6, 1e-6);
}

// An enthalpy reached below a phase change, searched from above it: the trials continue from the
// one before, keeping the phases of the high-temperature side past the change. Those trials once
// closed a bracket at 545 K around no solution and reported a mixture of its ends, far from the
// mass balance. The answer is the temperature at which the plain equilibrium has that enthalpy,
// with the plain equilibrium's Gibbs energy there.
TEST(TargetSearch, EnthalpyBelowAPhaseChangeSearchedFromAbove)
{
    const std::vector<double> amounts = {0.54814206823095968, 1.0196224056410266, 0.2044158771595142};
    constexpr double kT = 459.81743530985392;
    load("sublattices.dat");
    set_incoming_amounts(amounts);
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    ASSERT_EQ(calculate(" ", 0.0), 0);
    const double h = result("H");
    const double g = result("G");

    load("sublattices.dat");
    set_incoming_amounts(amounts);
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(set_condition("H", 0, 0, h), 0);
    ASSERT_EQ(calculate("T", 1478.7641757277258), 0);
    EXPECT_NEAR(result("T"), kT, 1e-6 * kT);
    EXPECT_NEAR(result("H"), h, 1e-6 * std::fabs(h));
    EXPECT_NEAR(result("G"), g, 1e-6 * std::fabs(g));
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        EXPECT_NEAR(result("A", 0, static_cast<std::int32_t>(k + 1)), amounts[k], 1e-8) << "component " << k + 1;
    }
}

// Formation temperatures searched from far from them. On the spinel file the trials continue
// from the one before and kept the phases of the start past the change, so that the bracket once
// closed at the start or at the lower limit around no crossing and the phase was reported "formed"
// at an activity of 0.75 or 1.1. Elsewhere the phase's activity peaks at 1 over a range between
// the start and the limits, which the trials passed by: the search answered 711. The answer is
// the temperature at which the plain equilibrium brings the phase to activity 1 at no amount: it
// is absent below 1 on one side and present on the other.
struct PlainFormationCase {
    const char* id;
    const char* phase;
    std::vector<double> amounts;  // mol of each system component
    double start;                 // K
    const char* file = "sublattices.dat";
    double pressure = 1.0;  // bar
};

void PrintTo(const PlainFormationCase& c, std::ostream* os)
{
    *os << c.id;
}

class PlainFormationTarget : public ::testing::TestWithParam<PlainFormationCase> {};

// The plain equilibrium of `file` at `pressure` and temperature t.
void plain_equilibrium_at(const std::string& file, const std::vector<double>& amounts, double t, double pressure = 1.0)
{
    load(file);
    set_incoming_amounts(amounts);
    ASSERT_EQ(set_condition("P", 0, 0, pressure), 0);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(calculate(" ", 0.0), 0);
}

TEST_P(PlainFormationTarget, ReachesActivityOneWhereThePlainEquilibriumDoes)
{
    const PlainFormationCase& c = GetParam();
    load(c.file);
    set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("P", 0, 0, c.pressure), 0);
    const std::int32_t p = phase_index(c.phase);
    ASSERT_EQ(set_condition("A", p, 0, 0.0), 0);
    ASSERT_EQ(calculate("T", c.start), 0);
    const double t = result("T");
    const double g = result("G");
    EXPECT_NEAR(result("AC", p), 1.0, 1e-5);
    EXPECT_EQ(result("A", p), 0.0);
    testing::expect_general_certificate(c.amounts, t);

    plain_equilibrium_at(c.file, c.amounts, t, c.pressure);
    EXPECT_NEAR(result("AC", p), 1.0, 1e-4);
    EXPECT_NEAR(result("G"), g, 1e-7 * std::fabs(g));
    testing::expect_general_certificate(c.amounts, t);
    int present_sides = 0;
    for (const double side : {t - 0.5, t + 0.5}) {
        plain_equilibrium_at(c.file, c.amounts, side, c.pressure);
        testing::expect_general_certificate(c.amounts, side);
        if (result("A", p) > 0.0) {
            ++present_sides;
        } else {
            EXPECT_LT(result("AC", p), 1.0) << side;
        }
    }
    EXPECT_EQ(present_sides, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainFormationTarget,
    ::testing::Values(PlainFormationCase{"oxide_from_above_to_the_limit",
                                         "NiO",
                                         {1.0110762689065116, 0.99718373915819591, 0.10177776922131165},
                                         1793.771235680545},
                      PlainFormationCase{"metal_from_above",
                                         "SUBST",
                                         {0.66361085507746309, 0.77103230715229865, 0.97790586516305644},
                                         1178.8720363230168},
                      PlainFormationCase{"metal_from_near_above",
                                         "SUBST",
                                         {0.85114821332683055, 0.69761693180769491, 0.64357239188533399},
                                         627.77534148963332},
                      // The spinel takes the system below 303.7 K and above 517.4 K: every trial, the limits
                      // among them, read it above activity 1, stepping over the window between.
                      PlainFormationCase{"spinel_leaving_a_narrow_window",
                                         "SPINEL",
                                         {0.11554215309955485, 0.23450822943197031, 0.10728945343821948},
                                         1435.6286953945494},
                      // A(s) beside AB(s) from between 298 K and 346 K up to 1074 K, where the liquid takes it.
                      PlainFormationCase{"solid_between_the_gas_and_the_liquid",
                                         "A(s)",
                                         {0.93973923640648749, 0.29850176702217868},
                                         2106.9465250717167,
                                         "oversaturating_conditions.dat",
                                         23.800216273039741},
                      // The lowered copy of the melt from below 1011 K up to 1906 K, where the full melt takes over.
                      PlainFormationCase{"lowered_melt_copy_below_the_full_melt",
                                         "OXYSULFIDE_LOW_CU2S",
                                         {0.28640964450328632, 0.19470670261412087, 0.11282920797833543},
                                         889.05536092893692,
                                         "oxysulfide_melt_lowered_member_copy.dat",
                                         2.4629570348156316}),
    [](const ::testing::TestParamInfo<PlainFormationCase>& info) { return info.param.id; });

// Formation targets that no temperature up to the limit reaches: the phase stays below activity 1
// over the whole range, so the search ends with "no solution" (711), and a plain calculation
// reads the same activity, below 1 and above 0, wherever it is taken. The defect phase's
// stablest composition runs into the NiAl end, which the model does not reach: the driving-force
// passes cut FeAl to nothing at some temperatures (5990 K, 6000 K) and then halved the phase's
// activity down to 0, read as "cannot form"; beside such a trial the search reported the phase
// formed at 5999.63 K, at activity 0.31.
struct UnreachedFormationCase {
    const char* id;
    const char* file;
    const char* phase;
    std::vector<double> amounts;
    double pressure;               // bar
    double start;                  // K
    std::vector<double> plain_at;  // K, each continued from 2.5 K and 5 K below
};

void PrintTo(const UnreachedFormationCase& c, std::ostream* os)
{
    *os << c.id;
}

class UnreachedFormationTarget : public ::testing::TestWithParam<UnreachedFormationCase> {};

TEST_P(UnreachedFormationTarget, FailsAndThePlainActivityStaysBelowOne)
{
    const UnreachedFormationCase& c = GetParam();
    const auto plain_activity = [&](double t) {
        load(c.file);
        set_incoming_amounts(c.amounts);
        EXPECT_EQ(set_condition("P", 0, 0, c.pressure), 0);
        EXPECT_EQ(set_condition("T", 0, 0, t), 0);
        EXPECT_EQ(calculate(" ", 0.0), 0);
        testing::expect_general_certificate(c.amounts, t);
        const std::int32_t p = phase_index(c.phase);
        EXPECT_EQ(result("A", p), 0.0) << t;
        return result("AC", p);
    };
    for (const double t : c.plain_at) {
        SCOPED_TRACE(::testing::Message() << "at " << t << " K");
        const double at = plain_activity(t);
        EXPECT_GT(at, 0.0);
        EXPECT_LT(at, 1.0);
        // Smooth in T: continued from the two calculations below it.
        EXPECT_NEAR(at, 2.0 * plain_activity(t - 2.5) - plain_activity(t - 5.0), 1e-4 * at);
    }
    load(c.file);
    set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("P", 0, 0, c.pressure), 0);
    ASSERT_EQ(set_condition("A", phase_index(c.phase), 0, 0.0), 0);
    EXPECT_EQ(calculate("T", c.start), 711);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreachedFormationTarget,
    ::testing::Values(UnreachedFormationCase{"defect_phase_at_its_end",
                                             "defect_dilute.dat",
                                             "B2_DEFECT",
                                             {0.56562216649969776, 0.89350898794527023, 0.97942403145263413},
                                             0.040704166243534935,
                                             784.0642904566937,
                                             {784.0642904566937, 5990.0, 5999.6270231739745, 6000.0}},
                      // A2B(s) at 2 A : 3 B peaks near 0.27 about 1150 K. Its trials, the phase
                      // held out, failed where the plain calculation turns to the calculations
                      // beside a face, and the search ended with 701.
                      UnreachedFormationCase{"compound_beside_its_neighbours",
                                             "ionic_liquid_compounds.dat",
                                             "A2B(s)",
                                             {2.0, 3.0},
                                             70.437044877254934,
                                             603.33544602909251,
                                             {1153.0, 6000.0}}),
    [](const ::testing::TestParamInfo<UnreachedFormationCase>& info) { return info.param.id; });

// Formation targets searched in pressure on a face (a component at 0) where nothing depends on
// the pressure: the plain activity is one value below 1 at every pressure, so no pressure forms
// the phase (711). The trials, holding the phase out, found no trial assemblage on the face and
// ended 701 or 705 where the plain calculation turns to the calculations beside it.
struct FaceFormationInPressureCase {
    const char* id;
    const char* file;
    const char* phase;
    std::vector<double> amounts;
    double t;      // K
    double start;  // bar
};

class FaceFormationInPressure : public ::testing::TestWithParam<FaceFormationInPressureCase> {};

TEST_P(FaceFormationInPressure, NoPressureFormsThePhase)
{
    const FaceFormationInPressureCase& c = GetParam();
    double first = 0.0;
    for (const double pressure : {1e-40, c.start, 1e6}) {
        SCOPED_TRACE(::testing::Message() << "at " << pressure << " bar");
        load(c.file);
        set_incoming_amounts(c.amounts);
        ASSERT_EQ(set_condition("P", 0, 0, pressure), 0);
        ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
        ASSERT_EQ(calculate(" ", 0.0), 0);
        testing::expect_general_certificate(c.amounts, c.t);
        const std::int32_t p = phase_index(c.phase);
        EXPECT_EQ(result("A", p), 0.0);
        const double activity = result("AC", p);
        EXPECT_GT(activity, 0.0);
        EXPECT_LT(activity, 1.0);
        if (first == 0.0) first = activity;
        EXPECT_NEAR(activity, first, 1e-9 * first);
    }
    load(c.file);
    set_incoming_amounts(c.amounts);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, c.start), 0);
    ASSERT_EQ(set_condition("A", phase_index(c.phase), 0, 0.0), 0);
    EXPECT_EQ(calculate("P", c.start), 711);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaceFormationInPressure,
    ::testing::Values(FaceFormationInPressureCase{"solid_iron_without_sulfur", "quadruplet_liquid.dat", "Fe(s)",
                                                  {1.0, 1.5, 0.0}, 1968.5204681970547, 0.49876449885203189}),
    [](const ::testing::TestParamInfo<FaceFormationInPressureCase>& info) { return info.param.id; });

// The water model of this file has no liquid at 1 bar above about 600 K: there the aqueous
// phase takes no part (it once changed to the vapour root at about 636.979 K and turned up
// present, a gigajoule below the gas). At 1 bar it boils off between 350 and 370 K, where a
// formation target from the liquid side finds it at activity 1; a search started beyond the
// liquid range finds that same temperature rather than a phase of no state (its trials there
// fail; it once ended with a numbered error).
TEST(TargetSearch, AqueousFormationOnlyWithinTheLiquidRange)
{
    const std::vector<double> amounts = {0.65883313674955368, 0.71841612979514702};
    const auto plain_at = [&](double t) {
        plain_equilibrium_at("aqueous_argon_gas.dat", amounts, t);
        testing::expect_general_certificate(amounts, t);
    };
    plain_at(636.99);
    const std::int32_t aqueous = phase_index("AQUEOUS");
    EXPECT_EQ(result("A", aqueous), 0.0);
    plain_at(350.0);
    EXPECT_GT(result("A", aqueous), 0.1);
    plain_at(370.0);
    EXPECT_EQ(result("A", aqueous), 0.0);

    const auto formation_from = [&](double start) {
        load("aqueous_argon_gas.dat");
        set_incoming_amounts(amounts);
        EXPECT_EQ(set_condition("P", 0, 0, 1.0), 0);
        EXPECT_EQ(set_condition("A", aqueous, 0, 0.0), 0);
        return calculate("T", start);
    };
    ASSERT_EQ(formation_from(340.0), 0);
    const double t = result("T");
    EXPECT_GT(t, 350.0);
    EXPECT_LT(t, 370.0);
    testing::expect_general_certificate(amounts, t);
    EXPECT_NEAR(result("AC", aqueous), 1.0, 1e-6);
    ASSERT_EQ(formation_from(972.50220057255865), 0);
    EXPECT_NEAR(result("T"), t, 1e-6 * t);
    EXPECT_NEAR(result("AC", aqueous), 1.0, 1e-6);
    testing::expect_general_certificate(amounts, result("T"));
}

TEST(ConstantVolume, IdealGasPressureIsNRTOverV)
{
    // 2 mol at 1000 K in 100 dm3: P = 2 R 1000 / (100 dm3) = 1.662902 bar.
    load("constant_cp_gas.dat");
    ASSERT_EQ(set_condition("IA", 0, 1, 2.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, 100.0), 0);
    ASSERT_EQ(calculate(" ", 0.0), 0);
    EXPECT_NEAR(result("P"), 2.0 * kR * 1000.0 / (100.0 * 100.0), 1e-8);
}

TEST(ConstantVolume, PressureSearchWhenNoGasFormsAtTheStart)
{
    // AB(s) = A(s) + B(g) at 1200 K: P(B) = exp(-4000 / (1200 R)) bar; the gas fills 10 dm3 with
    // n = P V / RT of B decomposed from AB(s).
    load("decomposition.dat");
    set_incoming_amounts({1.0, 1.0});
    ASSERT_EQ(set_condition("T", 0, 0, 1200.0), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, 10.0), 0);
    ASSERT_EQ(calculate(" ", 0.0), 0);
    const double p = std::exp(-4000.0 / (1200.0 * kR));
    EXPECT_NEAR(result("P"), p, 1e-6 * p);
    const double n = p * 10.0 * 100.0 / (kR * 1200.0);
    EXPECT_NEAR(result("A", phase_index("GAS"), 1), n, 1e-6);
    EXPECT_NEAR(result("A", phase_index("AB(s)"), 1), 1.0 - n, 1e-6);
    // The search stops once ln P is known to 1e-6 of itself; the volume follows within 1e-5.
    EXPECT_NEAR(result("VT"), 10.0, 1e-5 * 10.0);
}

TEST(ConstantVolume, NoGasAndAPotentialConditionIsCode6)
{
    load("decomposition.dat");
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("AC", phase_index("AB(s)"), 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, 10.0), 0);
    EXPECT_EQ(calculate(" ", 0.0), 706);
}

// 0.9 mol A and 0.1 mol B: between the eutectic and the liquidus the liquid holds all of B, so
// it is 0.5 mol where x_B = 0.2, that is where ln 0.8 = -(10000 / R) (1/T - 1/1000), the A(s)
// liquidus. That liquid weighs 0.5 (0.8 x 10 + 0.2 x 20) = 6 g: the same target in grams finds
// the same temperature.
class LiquidAmountTarget : public ::testing::TestWithParam<bool> {};

TEST_P(LiquidAmountTarget, FindsTheTemperatureInEitherAmountUnit)
{
    const bool grams = GetParam();
    load("minimiser_eutectic.dat");
    if (grams) {
        std::int32_t info = -1;
        TQCSU("AMOUNT", 6, "gram", 4, &info);
        ASSERT_EQ(info, 0);
    }
    set_incoming_amounts({grams ? 9.0 : 0.9, grams ? 2.0 : 0.1});
    const std::int32_t liquid = phase_index("LIQUID");
    ASSERT_EQ(set_condition("A", liquid, 0, grams ? 6.0 : 0.5), 0);
    ASSERT_EQ(calculate("T", 800.0), 0);
    const double expected = 1.0 / (1e-3 - kR * std::log(0.8) / 10000.0);
    EXPECT_NEAR(result("T"), expected, 1e-3);
    EXPECT_NEAR(result("A", liquid, 0), grams ? 6.0 : 0.5, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(MolAndGram, LiquidAmountTarget, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "gram" : "mol"; });

// x_B = 0.2 in the regular gap: the B-rich copy holds x_B = 0.85 where the binodal passes 0.15,
// T = 3000 x 0.7 / ln(0.85 / 0.15). The target names the first copy, which stays A-rich: the
// copy whose fraction lies nearest the target counts.
TEST(TargetSearch, MoleFractionTargetCountsTheNearestCopy)
{
    load("minimiser_regular_gap.dat");
    set_incoming_amounts({0.8, 0.2});
    const std::int32_t first = phase_index("LIQUID#1");
    ASSERT_EQ(set_condition("XT", first, 2, 0.85), 0);
    ASSERT_EQ(calculate("T", 1000.0), 0);
    const double expected = 3000.0 * 0.7 / std::log(0.85 / 0.15);
    EXPECT_NEAR(result("T"), expected, 1e-2);
    const double b_first = result("XC", first, 2);
    const double b_second = result("XC", phase_index("LIQUID#2"), 2);
    EXPECT_NEAR(std::max(b_first, b_second), 0.85, 1e-5);
    EXPECT_NEAR(std::min(b_first, b_second), 0.15, 1e-4);
}

// The entropy of A(s), S = -10 J/K per mole, reaches -2.5 J/K with 0.25 mol A(s) beside a liquid
// of 0.65 mol A and 0.1 mol B: x_A = 0.65 / 0.75 on the A(s) liquidus, where
// ln x_A = -(10000 / R)(1/T - 1/1000). The system's own entropy adds the ideal mixing entropy of
// that liquid; the phase's entropy is the target.
TEST(TargetSearch, PhasePropertyTargetLeavesTheSystemTotalsTheSystems)
{
    load("minimiser_eutectic.dat");
    set_incoming_amounts({0.9, 0.1});
    const std::int32_t solid = phase_index("A(s)");
    ASSERT_EQ(set_condition("S", solid, 0, -2.5), 0);
    ASSERT_EQ(calculate("T", 900.0), 0);
    const double xa = 0.65 / 0.75;
    const double xb = 0.1 / 0.75;
    EXPECT_NEAR(result("T"), 1.0 / (1e-3 - kR * std::log(xa) / 10000.0), 1e-3);
    EXPECT_NEAR(result("S", solid, 0), -2.5, 1e-6);
    const double mixing = -0.75 * kR * (xa * std::log(xa) + xb * std::log(xb));
    EXPECT_NEAR(result("S"), -2.5 + mixing, 1e-5);
    EXPECT_NEAR(result("SM"), (-2.5 + mixing) / 1.0, 1e-5);  // per mole of the 1 mol in the system
}

// A liquid of 0.3 mol A and 0.7 mol B with a pressure-free interaction of -5000 x_A x_B J/mol and
// no volume data: every pressure holds one equilibrium, with H = -5000 x 0.21 = -1050 J,
// S = -R (0.3 ln 0.3 + 0.7 ln 0.7), Cp = 0 and, at 1000 K, G = H - 1000 S. A property searched in
// pressure is met at the start pressure when it holds there, and otherwise nowhere (711),
// whatever the start. The search once ended on a bracket of rounding or on none as the start
// fell, 0 or 711 for the same target.
struct PressureFreeCase {
    const char* id;
    const char* keyword;
    double value;  // J, J/K
    bool met;
};

double pressure_free_entropy()
{
    return -kR * (0.3 * std::log(0.3) + 0.7 * std::log(0.7));
}

const PressureFreeCase kPressureFreeCases[] = {
    {"enthalpy_met", "H", -1050.0, true},
    {"enthalpy_one_joule_off", "H", -1049.0, false},
    {"entropy_met", "S", pressure_free_entropy(), true},
    {"entropy_off", "S", pressure_free_entropy() + 0.01, false},
    {"gibbs_energy_met", "G", -1050.0 - 1000.0 * pressure_free_entropy(), true},
    {"heat_capacity_met", "CP", 0.0, true},
    {"heat_capacity_off", "CP", 1.0, false},
};

class PressureFreeTarget : public ::testing::TestWithParam<PressureFreeCase> {};

TEST_P(PressureFreeTarget, MetAtTheStartPressureOrNowhere)
{
    const PressureFreeCase& c = GetParam();
    for (const double start : {1e-30, 1e-3, 1.0, 1e3, 9e6}) {
        SCOPED_TRACE(::testing::Message() << "from " << start << " bar");
        load("pressure_independent_liquid.dat");
        set_incoming_amounts({0.3, 0.7});
        ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
        ASSERT_EQ(set_condition(c.keyword, 0, 0, c.value), 0);
        const std::int32_t info = calculate("P", start);
        if (!c.met) {
            EXPECT_EQ(info, 711);
            continue;
        }
        ASSERT_EQ(info, 0);
        EXPECT_NEAR(result("P"), start, 1e-12 * start);
        EXPECT_NEAR(result("H"), -1050.0, 1e-6);
        EXPECT_NEAR(result("S"), pressure_free_entropy(), 1e-9);
        testing::expect_general_certificate({0.3, 0.7}, 1000.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PressureFreeTarget, ::testing::ValuesIn(kPressureFreeCases),
                         [](const ::testing::TestParamInfo<PressureFreeCase>& info) { return info.param.id; });

// A target the system meets only at one value, or at every value, of the variable searched. Graphite
// (G = -5.74 T J/mol) and a gas of C5 (G = 1018800 - 256 T J/mol) hold 1 mol of C at 0.052 bar:
// they coexist where 1018800 - 256 T + R T ln 0.052 = -5 x 5.74 T, T = 4044.751997872183 K, and
// H jumps there from 0 (graphite) to 1018800 / 5 J (gas). H = 65752 J lies inside the jump: met
// at that T by the two phases beside each other, with 65752 / 1018800 mol of C5. The search once
// closed its bracket up to a millionth of T away, where the mixed state stood off the plane,
// and ended 711 from most starts.
// The ionic liquid (A+)(B-2, Va), the compound A2B and a gas of A hold A and B as 2 to 1: no
// state holds the gas, and no phase has volume data, so V = 0 at every T. A volume target is met
// at the start temperature (kept inside the limits) or at none. The search once stepped over the
// flat function and ended 711 for V = 0 too.
struct MetOnceCase {
    const char* id;
    const char* file;
    std::vector<double> amounts;
    double compound;  // mol of A2B(s) added, 0 for none
    const char* variable;
    const char* keyword;
    double value;
    std::vector<double> starts;
    bool met;
    double expected;  // the variable at the solution; 0: the start (kept inside the limits)
};

void PrintTo(const MetOnceCase& c, std::ostream* os)
{
    *os << c.id;
}

const double kGraphiteGasCoexistence = 1018800.0 / (256.0 - 5.0 * 5.74 - kR * std::log(0.052));

const MetOnceCase kMetOnceCases[] = {
    {"enthalpy_inside_the_jump",
     "carbon_cluster_gas.dat",
     {1.0, 0.0},
     0.0,
     "T",
     "H",
     65752.0,
     {300.0, 2000.0, 3990.0, 4044.0, 4050.0, 4100.0, 5000.0, 5990.0},
     true,
     kGraphiteGasCoexistence},
    {"enthalpy_near_the_gas_end",
     "carbon_cluster_gas.dat",
     {1.0, 0.0},
     0.0,
     "T",
     "H",
     203000.0,
     {1000.0, 4100.0, 5990.0},
     true,
     kGraphiteGasCoexistence},
    {"volume_zero_everywhere",
     "ionic_liquid_two_boundaries.dat",
     {2.0, 1.0},
     0.6969770582706266,
     "T",
     "V",
     0.0,
     {200.0, 300.0, 1310.2, 3000.0, 5990.0, 7000.0},
     true,
     0.0},
    {"volume_nowhere",
     "ionic_liquid_two_boundaries.dat",
     {2.0, 1.0},
     0.6969770582706266,
     "T",
     "V",
     0.5,
     {300.0, 1310.2, 5990.0},
     false,
     0.0},
};

class MetOnceOrEverywhere : public ::testing::TestWithParam<MetOnceCase> {};

TEST_P(MetOnceOrEverywhere, SameAnswerFromEveryStart)
{
    const MetOnceCase& c = GetParam();
    for (const double start : c.starts) {
        SCOPED_TRACE(::testing::Message() << "from " << start);
        load(c.file);
        set_incoming_amounts(c.amounts);
        ASSERT_EQ(set_condition("P", 0, 0, c.file == std::string("carbon_cluster_gas.dat") ? 0.052 : 1.0), 0);
        std::vector<double> incoming = c.amounts;
        if (c.compound > 0.0) {
            ASSERT_EQ(set_condition("IA", phase_index("A2B(s)"), 1, c.compound), 0);
            incoming = {c.amounts[0] + 2.0 * c.compound, c.amounts[1] + c.compound};
        }
        ASSERT_EQ(set_condition(c.keyword, 0, 0, c.value), 0);
        const std::int32_t info = calculate(c.variable, start);
        if (!c.met) {
            EXPECT_EQ(info, 711);
            continue;
        }
        ASSERT_EQ(info, 0);
        const double t = result("T");
        EXPECT_NEAR(t, c.expected > 0.0 ? c.expected : std::min(std::max(start, 298.15), 6000.0), 1e-9 * t);
        EXPECT_NEAR(result(c.keyword), c.value, 1e-6 * std::max(std::fabs(c.value), 1.0));
        testing::expect_general_certificate(incoming, t);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MetOnceOrEverywhere, ::testing::ValuesIn(kMetOnceCases),
                         [](const ::testing::TestParamInfo<MetOnceCase>& info) { return info.param.id; });

// Inside the jump the two phases share the carbon: 65752 / 1018800 mol of C5 and the rest as
// graphite, both at activity 1.
TEST(TargetSearch, EnthalpyInsideAJumpSharesTheSystemBetweenBothPhases)
{
    load("carbon_cluster_gas.dat");
    set_incoming_amounts({1.0, 0.0});
    ASSERT_EQ(set_condition("P", 0, 0, 0.052), 0);
    ASSERT_EQ(set_condition("H", 0, 0, 65752.0), 0);
    ASSERT_EQ(calculate("T", 1000.0), 0);
    const double gas = 65752.0 / 1018800.0;
    EXPECT_NEAR(result("A", phase_index("GAS"), 0), gas, 1e-9);
    EXPECT_NEAR(result("A", phase_index("C(graphite)"), 0), 1.0 - 5.0 * gas, 1e-9);
    EXPECT_NEAR(result("AC", phase_index("C(graphite)"), 0), 1.0, 1e-9);
    EXPECT_NEAR(result("AC", phase_index("GAS"), 0), 1.0, 1e-9);
}

// Precipitation from a phase at a given volume, searched in T from several starts: the trials hold
// that phase alone, at the pressure where it fills the volume. A melt with no volume data fills
// it at no pressure (INFO 706); it used to end INFO 0 at 1 bar with 0 dm3, or 8 dm3 for 5.2, at a
// temperature that moved with the start. A compressible binary melt fills 0.009 dm3 at 5e4 bar,
// where A(s) precipitates at the temperature the closed form gives; the Fe-Ni gas fills 500 dm3
// at nRT/V and precipitates below the temperature found, not above it.
// Written once per process, into a directory of its own: test processes run side by side.
std::string compressible_melt_file()
{
    static const testing::ScratchDirectory directory;
    const std::string path = directory.file("compressible_melt.dat");
    if (std::filesystem::exists(path)) return path;
    // A(l), B(l): G = P - 1e-6 P^2 J (0.01 dm3/mol at 0 bar); A(s): G = -10000 + 8 T + 0.5 P.
    std::ofstream out(path);
    out << "Binary melt of compressible members over a solid\n2 2 0 2 1\nA                        B\n10.0 20.0\n"
        << "6 1 2 3 4 7 8\n2 1 2\nLIQUID\nIDMX\nA(l)\n1 1 1.0 0.0\n6000.0 0.0 0.0 0.0 0.0 1.0 -1e-6\n"
        << "B(l)\n1 1 0.0 1.0\n6000.0 0.0 0.0 0.0 0.0 1.0 -1e-6\n"
        << "A(s)\n1 1 1.0 0.0\n6000.0 -10000.0 8.0 0.0 0.0 0.5 0.0\n";
    return path;
}

struct VolumePrecipitationCase {
    const char* id;
    std::string file;  // a path; empty: the compressible melt written here
    const char* phase;
    std::vector<double> amounts;
    double volume;  // dm3
    std::vector<double> starts;
    std::int32_t info;
};

void PrintTo(const VolumePrecipitationCase& c, std::ostream* os)
{
    *os << c.id;
}

const std::vector<double> kIronRichMelt = {1.23447795, 0.382450511, 0.678002794};

class VolumePrecipitation : public ::testing::TestWithParam<VolumePrecipitationCase> {};

void start_at_volume(const VolumePrecipitationCase& c, double t)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_file(c.file.empty() ? compressible_melt_file() : c.file, false), 0);
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, c.volume), 0);
    set_incoming_amounts(c.amounts);
}

TEST_P(VolumePrecipitation, FillsTheVolumeWithThePhaseAloneOrFails)
{
    const VolumePrecipitationCase& c = GetParam();
    double n = 0.0;
    for (double b : c.amounts) n += b;
    std::vector<double> found;
    for (const double start : c.starts) {
        SCOPED_TRACE(::testing::Message() << c.phase << " from " << start);
        start_at_volume(c, start);
        const std::int32_t p = phase_index(c.phase);
        ASSERT_EQ(set_condition("A", p, 0, -1.0), 0);
        const std::int32_t info = calculate("T", start);
        ASSERT_EQ(info, c.info);
        if (info != 0) continue;
        const double t = result("T");
        const double pressure = result("P");
        found.push_back(t);
        EXPECT_NEAR(result("V"), c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(result("A", p, 0), n, 1e-9 * n);
        testing::expect_general_certificate(c.amounts, t);
        if (c.phase == std::string("GAS")) {
            EXPECT_NEAR(pressure, n * kR * t / (100.0 * c.volume), 1e-6 * pressure);
            // The plain given-volume calculation holds the gas alone just above, more just below.
            for (const double dt : {0.1, -0.1}) {
                start_at_volume(c, t + dt);
                ASSERT_EQ(testing::calculate(), 0);
                EXPECT_EQ(result("A", p, 0) < n * (1.0 - 1e-9), dt < 0.0) << dt;
            }
        } else {
            // 1 - 2e-6 P of the volume at 0 bar; A(s) on A's potential in the melt at that P.
            EXPECT_NEAR(pressure, 5e4, 1.0);
            const double expected = (10000.0 + 0.5 * pressure - 1e-6 * pressure * pressure) / (8.0 - kR * std::log(0.6));
            EXPECT_NEAR(t, expected, 1e-9 * t);
        }
    }
    for (double t : found) EXPECT_NEAR(t, found.front(), 1e-6 * t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VolumePrecipitation,
    ::testing::Values(
        VolumePrecipitationCase{"ideal_melt_without_volume",
                                testing::data_file("gas_liquid_magnetic.dat"),
                                "IDEAL_LIQUID",
                                kIronRichMelt,
                                5.2297401,
                                {1000.0, 2178.56, 2500.0},
                                706},
        VolumePrecipitationCase{"magnetic_melt_without_volume",
                                testing::data_file("gas_liquid_magnetic.dat"),
                                "LIQUID",
                                kIronRichMelt,
                                5.2297401,
                                {1000.0, 1877.85, 2500.0},
                                706},
        VolumePrecipitationCase{"iron_nickel_gas",
                                testing::data_file("gas_liquid_magnetic.dat"),
                                "GAS",
                                {1.0, 1.0, 0.0},
                                500.0,
                                {1500.0, 2178.0, 3000.0},
                                0},
        VolumePrecipitationCase{
            "compressible_melt", "", "LIQUID", {0.6, 0.4}, 0.009, {500.0, 1000.0, 1500.0, 3000.0}, 0}),
    [](const ::testing::TestParamInfo<VolumePrecipitationCase>& info) { return info.param.id; });

// Precipitation from the compressible melt searched in its volume at a fixed temperature. The
// melt alone fills 0.01 (1 - 2e-6 P) dm3 per mole, so no pressure within the limits fills more
// than 0.01 dm3; A(s) stands on A's potential in the melt where
// 1e-6 P^2 - 0.5 P + (8 - R ln 0.6) T - 10000 = 0, at the volume of either root that lies
// within reach. A trial beyond 0.01 dm3 holds no state (nor one below 0.004 dm3 with the
// pressure limited to 3e5 bar), and the search, stepping there or starting there, used to end
// with INFO 706 at that trial. No reachable volume precipitates A(s) at 800 K (stable beside the
// melt at every one) or above 5920 K (at none): INFO 706.
struct VolumeSearchCase {
    const char* id;
    double t;      // K
    double start;  // dm3
    std::int32_t info;
    double p_high = 1e7;  // bar; 3e5 leaves the melt no volume below 0.004 dm3
};

void PrintTo(const VolumeSearchCase& c, std::ostream* os)
{
    *os << c.id;
}

class VolumePrecipitationInVolume : public ::testing::TestWithParam<VolumeSearchCase> {};

TEST_P(VolumePrecipitationInVolume, StaysWithinTheVolumesThePhaseFills)
{
    const VolumeSearchCase& c = GetParam();
    const std::vector<double> amounts = {0.6, 0.4};
    testing::start_clean();
    ASSERT_EQ(testing::read_file(compressible_melt_file(), false), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, c.start), 0);
    std::int32_t limit_info = 0;
    TQCLIM("PHIGH", 5, &c.p_high, &limit_info);
    ASSERT_EQ(limit_info, 0);
    set_incoming_amounts(amounts);
    const std::int32_t liquid = phase_index("LIQUID");
    ASSERT_EQ(set_condition("A", liquid, 0, -1.0), 0);
    const std::int32_t info = calculate("V", c.start);
    ASSERT_EQ(info, c.info);
    if (info != 0) return;
    const double v = result("V");
    const double pressure = result("P");
    const double free = (8.0 - kR * std::log(0.6)) * c.t - 10000.0;
    const double root = std::sqrt(0.25 - 4e-6 * free);
    bool on_a_root = false;
    for (const double p : {(0.5 - root) / 2e-6, (0.5 + root) / 2e-6}) {
        if (std::fabs(pressure - p) <= 1e-8 * p) on_a_root = true;
    }
    EXPECT_TRUE(on_a_root) << pressure;
    EXPECT_NEAR(v, 0.01 * (1.0 - 2e-6 * pressure), 1e-12 * v);
    EXPECT_NEAR(result("A", liquid, 0), 1.0, 1e-9);
    EXPECT_NEAR(result("AC", phase_index("A(s)"), 0), 1.0, 1e-9);
    testing::expect_general_certificate(amounts, c.t);
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumePrecipitationInVolume,
                         ::testing::Values(VolumeSearchCase{"step_beyond_reach", 1000.0, 0.009, 0},
                                           VolumeSearchCase{"start_beyond_reach", 1000.0, 0.02, 0},
                                           VolumeSearchCase{"start_far_beyond_reach", 1000.0, 5.0, 0},
                                           VolumeSearchCase{"start_near_the_root", 1000.0, 0.0099, 0},
                                           VolumeSearchCase{"start_small", 1000.0, 1e-5, 0},
                                           VolumeSearchCase{"start_below_reach", 1000.0, 0.001, 0, 3e5},
                                           VolumeSearchCase{"start_far_below_reach", 1000.0, 1e-6, 0, 3e5},
                                           VolumeSearchCase{"cooler", 900.0, 0.009, 0},
                                           VolumeSearchCase{"stable_in_reach", 800.0, 0.009, 706},
                                           VolumeSearchCase{"none_in_reach", 5990.0, 0.009, 706},
                                           VolumeSearchCase{"none_in_reach_from_beyond", 5990.0, 0.02, 706}),
                         [](const ::testing::TestParamInfo<VolumeSearchCase>& info) { return info.param.id; });

}  // namespace
}  // namespace qv
