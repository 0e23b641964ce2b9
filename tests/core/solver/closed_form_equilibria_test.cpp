// Equilibria with closed-form answers, calculated through TQCE and checked from TQGETR alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::constituent_index;
using testing::expect_certificate;
using testing::load;
using testing::phase_index;
using testing::read_certified_state;
using testing::result;
using testing::set_condition;
using testing::set_incoming_amounts;

using Constituent = testing::CertifiedConstituent;
using State = testing::CertifiedState;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

// Tolerances of the equilibrium certificate. The minimiser stops when no amount changes by more
// than 1e-8 of itself and the potentials of its step equations are exact to the solver's
// cancellation cut, so these hold with a wide margin.
constexpr double kPotential = testing::kCertificatePotential;  // in units of RT
constexpr double kActivity = testing::kCertificateActivity;    // above 1, for an absent phase

TEST(ClosedFormEquilibria, DimerisingGasAtTwoBar)
{
    // A2 = 2 A, dG = 20000 J at 1000 K: x_A^2 P / (1 - x_A) = exp(-dG/RT), x_A = 0.19103645605038372.
    const std::vector<Constituent> system = {{"GAS", "A", {1.0}}, {"GAS", "A2", {2.0}, -20000.0}};
    load("minimiser_dimer_gas.dat");
    set_incoming_amounts({1.0});
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(set_condition("P", 0, 0, 2.0), 0);
    ASSERT_EQ(calculate(), 0);
    const State s = read_certified_state(system);
    EXPECT_NEAR(s.amount[0] / (s.amount[0] + s.amount[1]), 0.19103645605038372, 1e-8);
    expect_certificate(system, {1.0}, 1000.0);
}

const std::vector<Constituent> kWaterGas = {
    {"GAS", "H2", {2.0, 0.0}}, {"GAS", "O2", {0.0, 2.0}}, {"GAS", "H2O", {2.0, 1.0}, -200000.0, 50.0}};

void water_gas_at(double t)
{
    set_incoming_amounts({2.0, 1.5});
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(calculate(), 0);
}

TEST(ClosedFormEquilibria, HydrogenOxygenWater)
{
    // 2 H2 + O2 = 2 H2O with G(H2O) = -200000 + 50 T J; at 2000 K and 1 bar, with 2 mol H and
    // 1.5 mol O, bisection on the mass-action law gives n(H2O) = 0.9945850852735227 mol.
    load("minimiser_water_gas.dat");
    water_gas_at(2000.0);
    const State s = read_certified_state(kWaterGas);
    EXPECT_NEAR(s.amount[2], 0.9945850852735227, 1e-8);
    EXPECT_NEAR(s.amount[0], 0.00541491472647726, 1e-8);
    EXPECT_NEAR(s.amount[1], 0.25270745736323863, 1e-8);
    expect_certificate(kWaterGas, {2.0, 1.5}, 2000.0);
}

// Water gas with one reactant in excess leaves a trace of the other: n(H2O) = w, n(H2) = H/2 - w,
// n(O2) = (O - w)/2 and x_H2O / (x_H2 sqrt(x_O2 P)) = K = exp(-G(H2O)/RT). The trace amount is
// bisected on a log scale, so it keeps its own relative precision however small it is.
struct TraceWaterCase {
    const char* id;
    double h = 0.0;  // mol of H
    double o = 0.0;  // mol of O
    double t = 0.0;  // K
};

void PrintTo(const TraceWaterCase& c, std::ostream* os) { *os << c.id; }

// Amounts of H2, O2 and H2O at 1 bar.
std::vector<double> trace_water_amounts(const TraceWaterCase& c)
{
    const bool oxygen_in_excess = c.o > c.h / 2.0;
    const auto amounts = [&](double s) -> std::vector<double> {
        if (oxygen_in_excess) return {s, (c.o - c.h / 2.0 + s) / 2.0, c.h / 2.0 - s};
        return {c.h / 2.0 - c.o + 2.0 * s, s, c.o - 2.0 * s};
    };
    const double ln_k = (200000.0 - 50.0 * c.t) / (kR * c.t);
    // Rises with the trace amount s: the water side falls, the trace side grows.
    const auto excess = [&](double s) {
        const std::vector<double> n = amounts(s);
        const double total = n[0] + n[1] + n[2];
        return std::log(n[0]) + 0.5 * std::log(n[1] / total) - std::log(n[2]) + ln_k;
    };
    double lo = std::log(1e-300);
    double hi = std::log(oxygen_in_excess ? c.h / 2.0 : c.o / 2.0) - 1e-12;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (excess(std::exp(mid)) < 0.0 ? lo : hi) = mid;
    }
    return amounts(std::exp(0.5 * (lo + hi)));
}

class ClosedFormTraceWater : public ::testing::TestWithParam<TraceWaterCase> {};

TEST_P(ClosedFormTraceWater, ReportedAmountsKeepTheMassBalance)
{
    const TraceWaterCase& c = GetParam();
    load("minimiser_water_gas.dat");
    const std::vector<double> input = {c.h, c.o};
    set_incoming_amounts(input);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(calculate(), 0);
    const double total = c.h + c.o;
    for (std::size_t k = 0; k < input.size(); ++k)
        EXPECT_NEAR(result("A", 0, static_cast<std::int32_t>(k + 1)), input[k], 1e-10 * total) << "component " << k + 1;
    const std::vector<double> expected = trace_water_amounts(c);
    const State s = read_certified_state(kWaterGas);
    // The trace to 1e-6 of itself, the others to as much in moles: the water and the excess
    // gas move with the trace.
    const double trace = std::min(expected[0], expected[1]);
    for (std::size_t i = 0; i < kWaterGas.size(); ++i)
        EXPECT_NEAR(s.amount[i], expected[i], 1e-6 * trace + 1e-12 * total)
            << kWaterGas[i].name << " " << s.amount[i] - expected[i];
    expect_certificate(kWaterGas, input, c.t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedFormTraceWater,
    ::testing::Values(TraceWaterCase{"oxygen_excess_a", 0.892982, 0.996876, 1030.911110},
                      TraceWaterCase{"oxygen_excess_b", 0.433932, 0.657472, 1030.291122},
                      TraceWaterCase{"oxygen_excess_c", 0.363494, 0.983716, 1047.164288},
                      TraceWaterCase{"oxygen_excess_cool", 1.2, 0.9, 800.0},
                      TraceWaterCase{"hydrogen_excess_a", 0.996876, 0.292982, 1030.911110},
                      TraceWaterCase{"hydrogen_excess_b", 2.0, 0.6, 900.0},
                      TraceWaterCase{"hydrogen_excess_c", 0.657472, 0.216966, 1047.164288},
                      TraceWaterCase{"hydrogen_excess_hot", 1.0, 0.25, 1500.0}),
    [](const ::testing::TestParamInfo<TraceWaterCase>& info) { return info.param.id; });

TEST(ClosedFormEquilibria, SameInputSameResultWhateverCameBefore)
{
    load("minimiser_water_gas.dat");
    water_gas_at(2000.0);
    const State first = read_certified_state(kWaterGas);
    water_gas_at(3500.0);
    load("minimiser_eutectic.dat");
    set_incoming_amounts({0.9, 0.1});
    ASSERT_EQ(set_condition("T", 0, 0, 900.0), 0);
    ASSERT_EQ(calculate(), 0);
    load("minimiser_water_gas.dat");
    water_gas_at(2000.0);
    const State again = read_certified_state(kWaterGas);
    water_gas_at(2000.0);
    const State twice = read_certified_state(kWaterGas);
    for (std::size_t i = 0; i < kWaterGas.size(); ++i) {
        EXPECT_NEAR(again.amount[i], first.amount[i], 1e-9) << kWaterGas[i].name;
        EXPECT_NEAR(twice.amount[i], first.amount[i], 1e-9) << kWaterGas[i].name;
        EXPECT_NEAR(again.potential[i], first.potential[i], 1e-6 * kR * 2000.0) << kWaterGas[i].name;
    }
}

struct CarbonateCase {
    const char* id;
    double t;
    double caco3, cao, co2;
    double absent_activity;  // exp(-|dG|/RT) of the solid that is absent
};

class ClosedFormCarbonate : public ::testing::TestWithParam<CarbonateCase> {};

TEST_P(ClosedFormCarbonate, SwitchesAtTheTemperatureOfZeroReactionEnergy)
{
    // CaCO3 = CaO + CO2 with dG = 178000 - 150 T J: T = dH/dS = 1186.67 K. Components CaO and
    // CO2, 1 and 1.5 mol: below it CaCO3 and 0.5 mol CO2, above it CaO and 1.5 mol CO2.
    const CarbonateCase& c = GetParam();
    const std::vector<Constituent> system = {{"GAS", "CO2", {0.0, 1.0}, -400000.0},
                                             {"CaO(s)", "CaO(s)", {1.0, 0.0}, -600000.0},
                                             {"CaCO3(s)", "CaCO3(s)", {1.0, 1.0}, -1178000.0, 150.0}};
    load("minimiser_carbonate.dat");
    set_incoming_amounts({1.0, 1.5});
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(calculate(), 0);
    const State s = read_certified_state(system);
    EXPECT_NEAR(s.amount[0], c.co2, 1e-8);
    EXPECT_NEAR(s.amount[1], c.cao, 1e-8);
    EXPECT_NEAR(s.amount[2], c.caco3, 1e-8);
    const double absent = c.caco3 > 0.0 ? s.activity[1] : s.activity[2];
    EXPECT_NEAR(absent, c.absent_activity, 1e-6);
    expect_certificate(system, {1.0, 1.5}, c.t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedFormCarbonate,
    ::testing::Values(CarbonateCase{"below", 1166.6666666666667, 1.0, 0.0, 0.5, 0.7339825623510503},
                      CarbonateCase{"above", 1206.6666666666667, 0.0, 1.0, 1.5, 0.7415460887659425}),
    [](const ::testing::TestParamInfo<CarbonateCase>& info) { return info.param.id; });

TEST(ClosedFormEquilibria, IdealEutecticFollowsTheSchroederVanLaarLiquidus)
{
    // ln x_A(liquid) = -dH/R (1/T - 1/Tm) with dH = 10000 J and Tm = 1000 K: at 900 K
    // x_A = 0.8749091833247651; with 0.9 mol A and 0.1 mol B the liquid holds 0.1 / (1 - x_A) mol.
    const std::vector<Constituent> system = {{"LIQUID", "A(l)", {1.0, 0.0}},
                                             {"LIQUID", "B(l)", {0.0, 1.0}},
                                             {"A(s)", "A(s)", {1.0, 0.0}, -10000.0, 10.0},
                                             {"B(s)", "B(s)", {0.0, 1.0}, -12000.0, 10.0}};
    load("minimiser_eutectic.dat");
    set_incoming_amounts({0.9, 0.1});
    ASSERT_EQ(set_condition("T", 0, 0, 900.0), 0);
    ASSERT_EQ(calculate(), 0);
    const State s = read_certified_state(system);
    const double x_a = 0.8749091833247651;
    EXPECT_NEAR(s.amount[0] / (s.amount[0] + s.amount[1]), x_a, 1e-8);
    EXPECT_NEAR(s.amount[0] + s.amount[1], 0.1 / (1.0 - x_a), 1e-7);
    EXPECT_NEAR(s.amount[3], 0.0, 1e-12);
    expect_certificate(system, {0.9, 0.1}, 900.0);
}

TEST(ClosedFormEquilibria, RegularSolutionGapAgainstItsBinodal)
{
    // L0 = 3 RT at 1000 K: the binodal solves ln((1 - x)/x) = 3 (1 - 2 x), x = 0.0707201816799448.
    const double binodal = 0.0707201816799448;
    load("minimiser_regular_gap.dat");
    set_incoming_amounts({0.6, 0.4});
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(calculate(), 0);
    // Both copies carry the name LIQUID; read them by number.
    double x_b[2] = {0.0, 0.0};
    double amount[2] = {0.0, 0.0};
    for (std::int32_t p = 1; p <= 2; ++p) {
        const double a = result("A", p, 1);
        const double b = result("A", p, 2);
        amount[p - 1] = a + b;
        x_b[p - 1] = a + b > 0.0 ? b / (a + b) : -1.0;
    }
    ASSERT_GT(amount[0], 0.0);
    ASSERT_GT(amount[1], 0.0);
    EXPECT_NEAR(std::min(x_b[0], x_b[1]), binodal, 1e-7);
    EXPECT_NEAR(std::max(x_b[0], x_b[1]), 1.0 - binodal, 1e-7);
    EXPECT_NEAR(amount[0] + amount[1], 1.0, 1e-10);
    const double mu_a = result("MU", 0, 1);
    const double mu_b = result("MU", 0, 2);
    for (std::int32_t p = 1; p <= 2; ++p) {
        EXPECT_NEAR(result("MU", p, 1), mu_a, kPotential * kR * 1000.0);
        EXPECT_NEAR(result("MU", p, 2), mu_b, kPotential * kR * 1000.0);
    }
}

// The regular liquid of minimiser_regular_gap.dat: L = 24943.53 J = 3000 R, both pure liquids at
// G = 0, so L/RT = 3000/T and the critical point lies at x = 0.5, 1500 K.
constexpr double kGapL = 24943.53;

double gap_potential_a(double x_b, double t) { return kR * t * std::log(1.0 - x_b) + kGapL * x_b * x_b; }
double gap_potential_b(double x_b, double t) { return kR * t * std::log(x_b) + kGapL * (1.0 - x_b) * (1.0 - x_b); }

// The B-poor binodal: the root of ln((1 - x)/x) = (3000/T)(1 - 2x) below the spinodal
// x(1 - x) = T/6000, where the left side minus the right changes sign once.
double gap_binodal(double t)
{
    double lo = 1e-15;
    double hi = 0.5 * (1.0 - std::sqrt(1.0 - 4.0 * t / 6000.0));
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double f = std::log((1.0 - mid) / mid) - 3000.0 / t * (1.0 - 2.0 * mid);
        (f > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(ClosedFormEquilibria, GapBinodalMeetsItsHandValues)
{
    // T_b(x) = 3000 (1 - 2x) / ln((1 - x)/x): 3000 x 0.6 / ln 4 = 1298.4255368 K for x = 0.2,
    // 3000 x 0.8 / ln 9 = 1092.2870720 K for x = 0.1; at 1000 K the value of the test above.
    EXPECT_NEAR(gap_binodal(1298.4255368000672), 0.2, 1e-9);
    EXPECT_NEAR(gap_binodal(1092.2870719522048), 0.1, 1e-9);
    EXPECT_NEAR(gap_binodal(1000.0), 0.0707201816799448, 1e-12);
}

// Where the incoming x_B lies: as given, or exactly at the B-poor or B-rich binodal of t.
enum class GapInput { given, poor_binodal, rich_binodal };

struct GapCase {
    const char* id;
    double x_b;
    double t;
    bool splits;
    GapInput input = GapInput::given;
};

double incoming_x_b(const GapCase& c)
{
    switch (c.input) {
    case GapInput::poor_binodal: return gap_binodal(c.t);
    case GapInput::rich_binodal: return 1.0 - gap_binodal(c.t);
    case GapInput::given: break;
    }
    return c.x_b;
}

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.id; }

class RegularGapFromAFreshStart : public ::testing::TestWithParam<GapCase> {};

TEST_P(RegularGapFromAFreshStart, SplitsExactlyInsideTheBinodal)
{
    // A plain calculation with nothing remembered: inside the binodal (between it and the
    // spinodal as well, where the one liquid is metastable) two liquids at the binodal
    // compositions; outside it (and exactly at it) one liquid at the overall composition, its
    // copy absent at activity 1: the least distance of the copy from the common tangent is 0, at
    // the liquid's own composition (and, at the binodal, across the gap as well).
    const GapCase& c = GetParam();
    const double x_in = incoming_x_b(c);
    load("minimiser_regular_gap.dat");
    set_incoming_amounts({1.0 - x_in, x_in});
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(calculate(), 0);
    double x_b[2] = {0.0, 0.0};
    double amount[2] = {0.0, 0.0};
    for (std::int32_t p = 1; p <= 2; ++p) {
        const double a = result("A", p, 1);
        const double b = result("A", p, 2);
        amount[p - 1] = a + b;
        x_b[p - 1] = a + b > 0.0 ? b / (a + b) : -1.0;
    }
    EXPECT_NEAR(amount[0] + amount[1], 1.0, 1e-10);
    const double rt = kR * c.t;
    if (c.splits) {
        ASSERT_GT(amount[0], 0.0);
        ASSERT_GT(amount[1], 0.0);
        const double x = gap_binodal(c.t);
        const int poor = x_b[0] < x_b[1] ? 0 : 1;
        EXPECT_NEAR(x_b[poor], x, 1e-7);
        EXPECT_NEAR(x_b[1 - poor], 1.0 - x, 1e-7);
        // Lever rule between x and 1 - x.
        EXPECT_NEAR(amount[poor], (1.0 - x - c.x_b) / (1.0 - 2.0 * x), 1e-7);
        EXPECT_NEAR(amount[1 - poor], (c.x_b - x) / (1.0 - 2.0 * x), 1e-7);
        EXPECT_NEAR(result("MU", 0, 1), gap_potential_a(x, c.t), kPotential * rt);
        EXPECT_NEAR(result("MU", 0, 2), gap_potential_b(x, c.t), kPotential * rt);
        for (std::int32_t p = 1; p <= 2; ++p) {
            EXPECT_NEAR(result("MU", p, 1), result("MU", 0, 1), kPotential * rt);
            EXPECT_NEAR(result("MU", p, 2), result("MU", 0, 2), kPotential * rt);
        }
    } else {
        const int present = amount[0] > 0.0 ? 0 : 1;
        EXPECT_NEAR(amount[present], 1.0, 1e-10);
        EXPECT_EQ(amount[1 - present], 0.0);
        EXPECT_NEAR(x_b[present], x_in, 1e-10);
        EXPECT_NEAR(result("MU", 0, 1), gap_potential_a(x_in, c.t), kPotential * rt);
        EXPECT_NEAR(result("MU", 0, 2), gap_potential_b(x_in, c.t), kPotential * rt);
        EXPECT_NEAR(result("AC", 2 - present, 0), 1.0, kActivity) << "absent copy";
    }
}

TEST(ClosedFormEquilibria, RegularGapSplitsWhenCooledFromOneLiquid)
{
    // Calculated on from a single liquid at 1350 K: the start holds one liquid with its copy on
    // the same composition, as in the metastable region itself.
    load("minimiser_regular_gap.dat");
    set_incoming_amounts({0.8, 0.2});
    ASSERT_EQ(set_condition("T", 0, 0, 1350.0), 0);
    ASSERT_EQ(calculate(), 0);
    ASSERT_NEAR(result("A", 1, 2) + result("A", 2, 2), 0.2, 1e-12);
    ASSERT_TRUE(result("A", 1, 1) == 0.0 || result("A", 2, 1) == 0.0);
    for (const double t : {1250.0, 1150.0}) {
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        std::int32_t info = 0;
        const std::int32_t zero = 0;
        const double vals[2] = {0.0, 0.0};
        TQCEN(" ", 1, &zero, &zero, vals, &info);
        ASSERT_EQ(info, 0);
        const double x = gap_binodal(t);
        double x_b[2] = {0.0, 0.0};
        for (std::int32_t p = 1; p <= 2; ++p) {
            const double a = result("A", p, 1);
            const double b = result("A", p, 2);
            ASSERT_GT(a + b, 0.0) << t << " K, copy " << p;
            x_b[p - 1] = b / (a + b);
        }
        EXPECT_NEAR(std::min(x_b[0], x_b[1]), x, 1e-7) << t << " K";
        EXPECT_NEAR(std::max(x_b[0], x_b[1]), 1.0 - x, 1e-7) << t << " K";
    }
}

// The binodal temperature T_b(x) = 3000 (1 - 2x) / ln((1 - x)/x): T_b(0.2) = 1298.4255 K,
// T_b(0.1) = 1092.2871 K, T_b(0.4) = 1479.7821 K; at 1000 K the binodal is x = 0.0707202.
// The spinodal x(1 - x) = T/6000 lies at x = 0.2113 (1000 K), 0.2261 (1050 K), 0.2585 (1150 K),
// 0.2764 (1200 K), 0.2804 (1210.6 K), 0.2959 (1250 K), 0.3129 (1290 K) and 0.3709 (1400 K), so
// the 0.1, 0.2 and 0.8 cases lie between binodal and spinodal, where one liquid is metastable.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegularGapFromAFreshStart,
    ::testing::Values(GapCase{"unstable_x04_1000K", 0.4, 1000.0, true}, GapCase{"metastable_x02_1000K", 0.2, 1000.0, true},
                      GapCase{"metastable_x02_1150K", 0.2, 1150.0, true}, GapCase{"metastable_x02_1210K", 0.2, 1210.6, true},
                      GapCase{"metastable_x02_1250K", 0.2, 1250.0, true}, GapCase{"metastable_x08_1200K", 0.8, 1200.0, true},
                      GapCase{"metastable_x01_1050K", 0.1, 1050.0, true}, GapCase{"unstable_x04_1400K", 0.4, 1400.0, true},
                      GapCase{"metastable_x02_1290K", 0.2, 1290.0, true}, GapCase{"outside_x02_1310K", 0.2, 1310.0, false},
                      GapCase{"outside_x01_1150K", 0.1, 1150.0, false}, GapCase{"outside_x006_1000K", 0.06, 1000.0, false},
                      GapCase{"outside_x095_1000K", 0.95, 1000.0, false}, GapCase{"outside_x04_1490K", 0.4, 1490.0, false},
                      GapCase{"above_critical_x05_1510K", 0.5, 1510.0, false},
                      GapCase{"at_poor_binodal_1000K", 0.0, 1000.0, false, GapInput::poor_binodal},
                      GapCase{"at_rich_binodal_1000K", 0.0, 1000.0, false, GapInput::rich_binodal},
                      GapCase{"at_poor_binodal_800K", 0.0, 800.0, false, GapInput::poor_binodal},
                      GapCase{"at_rich_binodal_1300K", 0.0, 1300.0, false, GapInput::rich_binodal}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.id; });

struct OxideCase {
    const char* id;
    double oxygen_activity;
    double metal, oxide;
};

class ClosedFormMetalOxide : public ::testing::TestWithParam<OxideCase> {};

TEST_P(ClosedFormMetalOxide, OxideFormsAboveTheDissociationActivity)
{
    // M + 1/2 O2 = MO with dG = -200000 J at 1000 K: MO is stable above
    // a(O2) = exp(2 dG / RT) = 1.23e-21.
    const OxideCase& c = GetParam();
    load("minimiser_metal_oxide.dat");
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    ASSERT_EQ(set_condition("AC", phase_index("GAS"), constituent_index(phase_index("GAS"), "O2"), c.oxygen_activity), 0);
    ASSERT_EQ(calculate(), 0);
    const std::int32_t metal = phase_index("M(s)");
    const std::int32_t oxide = phase_index("MO(s)");
    EXPECT_NEAR(result("A", metal, 1), c.metal, 1e-8);
    EXPECT_NEAR(result("A", oxide, 1), c.oxide, 1e-8);
    const double rt = kR * 1000.0;
    // The oxygen potential is the one given; the absent solid has activity below 1.
    EXPECT_NEAR(result("MU", 0, 2), 0.5 * rt * std::log(c.oxygen_activity), kPotential * rt);
    const double mu_m = result("MU", 0, 1);
    const double mu_o = result("MU", 0, 2);
    const double absent_force = c.oxide > 0.0 ? mu_m / rt : (mu_m + mu_o + 200000.0) / rt;
    EXPECT_LE(absent_force, kActivity);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedFormMetalOxide,
                         ::testing::Values(OxideCase{"oxidising", 1e-20, 0.0, 1.0},
                                           OxideCase{"reducing", 1e-22, 1.0, 0.0}),
                         [](const ::testing::TestParamInfo<OxideCase>& info) { return info.param.id; });

// A pure phase that a collapsed step left in the assemblage: the step equations asked for a
// negative amount of it, the step shrank to nothing, and the unchanged amounts were once taken for
// convergence. Each case has one phase at the bulk composition as its closed-form answer.
struct OnePhaseCase {
    const char* id;
    const char* file;
    std::vector<double> input;   // mol per component
    double t;                    // K
    const char* phase;           // the one stable phase
    double phase_amount;         // mol
    std::vector<const char*> absent;  // pure phases the wrong answers kept
    double (*gibbs)(const std::vector<double>& n, double t);  // closed-form G of the phase, J
    // Closed-form component potentials at that state, J/mol.
    std::vector<double> (*component_potentials)(const std::vector<double>& n, double t);
    std::vector<double> (*absent_gibbs)(double t);  // G of the absent pure phases, J/mol
};

// C-O gas of CO and O2 (CO2 kept out by the data-file) above O/C = 1: every C as CO, the rest
// of the O as O2 (0.324513 mol of gas in the case below), at 1 bar. G of the data-file's second CO range and of O2, graphite, diamond.
double co_gibbs(double t) { return -125000.0 + 25.0 * t - 31.0 * t * std::log(t) - 0.002 * t * t + 50000.0 / t; }
double o2_gibbs(double t)
{
    return -6960.7 - 51.03 * t - 22.27 * t * std::log(t) - 0.0102 * t * t + 1.2e-6 * t * t * t - 76729.7 / t;
}
std::vector<double> carbon_gibbs(double t)
{
    const double common = -24.3 * t * std::log(t) - 4.72e-4 * t * t + 250000.0 / t;
    return {-17368.4 + 170.73 * t + common, -16359.4 + 175.6 * t + common};
}
std::vector<double> co_o2_potentials(const std::vector<double>& b, double t)
{
    const double n_co = b[0];
    const double n_o2 = 0.5 * (b[1] - b[0]);
    const double rt = kR * t;
    const double mu_o = 0.5 * (o2_gibbs(t) + rt * std::log(n_o2 / (n_co + n_o2)));
    const double mu_c = co_gibbs(t) + rt * std::log(n_co / (n_co + n_o2)) - mu_o;
    return {mu_c, mu_o};
}
double co_o2_gibbs(const std::vector<double>& b, double t)
{
    const std::vector<double> mu = co_o2_potentials(b, t);
    return b[0] * mu[0] + b[1] * mu[1];
}

// Fe-Al bcc, regular with L = -50000 + 10 T; G(Fe) = -1000 + 20 T - 5 T lnT, G(Al) = -2000 + ...
std::vector<double> bcc_potentials(const std::vector<double>& n, double t)
{
    const double x = n[0] / (n[0] + n[1]);
    const double y = 1.0 - x;
    const double l = -50000.0 + 10.0 * t;
    const double rt = kR * t;
    const double common = 20.0 * t - 5.0 * t * std::log(t);
    return {-1000.0 + common + rt * std::log(x) + l * y * y, -2000.0 + common + rt * std::log(y) + l * x * x};
}
double bcc_gibbs(const std::vector<double>& n, double t)
{
    const std::vector<double> mu = bcc_potentials(n, t);
    return n[0] * mu[0] + n[1] * mu[1];
}
std::vector<double> iron_gibbs(double t) { return {30.0 * t - 6.0 * t * std::log(t)}; }

void PrintTo(const OnePhaseCase& c, std::ostream* os) { *os << c.id; }

class ClosedFormOnePhase : public ::testing::TestWithParam<OnePhaseCase> {};

TEST_P(ClosedFormOnePhase, NoPurePhaseStaysThatTheStepsWouldRemove)
{
    const OnePhaseCase& c = GetParam();
    load(c.file);
    set_incoming_amounts(c.input);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(calculate(), 0);
    double total = 0.0;
    for (double b : c.input) total += b;
    const double rt = kR * c.t;
    EXPECT_NEAR(result("G", 0, 0), c.gibbs(c.input, c.t), 1e-8 * std::fabs(c.gibbs(c.input, c.t)));
    const std::vector<double> mu = c.component_potentials(c.input, c.t);
    for (std::size_t k = 0; k < mu.size(); ++k)
        EXPECT_NEAR(result("MU", 0, static_cast<std::int32_t>(k + 1)), mu[k], kPotential * rt) << "component " << k + 1;
    // Certificate of the absent pure phases: each carries one mol of component 1.
    const std::vector<double> g = c.absent_gibbs(c.t);
    for (std::size_t i = 0; i < c.absent.size(); ++i) {
        const std::int32_t p = phase_index(c.absent[i]);
        EXPECT_EQ(result("A", p, 0), 0.0) << c.absent[i];
        EXPECT_LT(mu[0] - g[i], 0.0) << c.absent[i] << " would be stable";
    }
    EXPECT_NEAR(result("A", phase_index(c.phase), 0), c.phase_amount, 1e-8 * total) << c.phase;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedFormOnePhase,
    ::testing::Values(OnePhaseCase{"carbon_gas_above_one_oxygen_per_carbon", "ideal_gas_pure_solids.dat",
                                   {0.279627, 0.369399}, 1118.944391, "GAS", 0.324513, {"C(s)", "C(diamond)"}, co_o2_gibbs,
                                   co_o2_potentials, carbon_gibbs},
                      // Below about 3400 K this bcc orders (BCC_B2 is lower by up to 11 kJ at 1340 K).
                      OnePhaseCase{"bcc_above_its_ordering_temperature", "order_disorder.dat", {0.987659, 0.868482},
                                   3600.0, "BCC_A2", 1.856141, {"Fe(s)"}, bcc_gibbs, bcc_potentials, iron_gibbs}),
    [](const ::testing::TestParamInfo<OnePhaseCase>& info) { return info.param.id; });

}  // namespace
}  // namespace qv
