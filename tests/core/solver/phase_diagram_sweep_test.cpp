// Phase diagrams over grids of compositions and temperatures, from a fresh start and continued
// along falling temperature, against their closed forms: an ideal eutectic, a symmetric
// regular-solution miscibility gap, a dimerising gas and a decomposition.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

using testing::phase_index;
using testing::result;
using testing::set_condition;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

// minimiser_eutectic.dat: ideal liquid with G(A,l) = G(B,l) = 0, A(s) at -10000 + 10 T and
// B(s) at -12000 + 10 T J/mol, so the liquidus fractions are
// x_A = exp(-(10000/R)(1/T - 1/1000)) beside A(s) and x_B = exp(-(12000/R)(1/T - 1/1200)) beside B(s).
struct Expected {
    double liquid = 0.0;  // mol
    double a_solid = 0.0;
    double b_solid = 0.0;
    double liquid_b = 0.0;  // x_B of the liquid, when there is liquid
};

Expected closed_form(double x, double t)
{
    const double xa_l = std::exp(-(10000.0 / kR) * (1.0 / t - 1.0 / 1000.0));
    const double xb_l = std::exp(-(12000.0 / kR) * (1.0 / t - 1.0 / 1200.0));
    Expected e;
    if (xa_l + xb_l < 1.0) {  // below the eutectic
        e.a_solid = 1.0 - x;
        e.b_solid = x;
    } else if (1.0 - x > xa_l) {  // A(s) beside a liquid on the A liquidus
        e.liquid = x / (1.0 - xa_l);
        e.a_solid = 1.0 - e.liquid;
        e.liquid_b = 1.0 - xa_l;
    } else if (x > xb_l) {  // B(s) beside a liquid on the B liquidus
        e.liquid = (1.0 - x) / (1.0 - xb_l);
        e.b_solid = 1.0 - e.liquid;
        e.liquid_b = xb_l;
    } else {
        e.liquid = 1.0;
        e.liquid_b = x;
    }
    return e;
}

class EutecticSweep : public ::testing::TestWithParam<bool> {};

TEST_P(EutecticSweep, EveryPointMatchesThePhaseDiagram)
{
    const bool continued = GetParam();
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("minimiser_eutectic.dat"), 0);
    const std::int32_t liquid = phase_index("LIQUID");
    const std::int32_t a_solid = phase_index("A(s)");
    const std::int32_t b_solid = phase_index("B(s)");
    const std::int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    for (int i = 1; i <= 19; i += 2) {
        const double x = 0.05 * i;
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0 - x), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, x), 0);
        bool first = true;
        for (double t = 1250.0; t >= 600.0; t -= 50.0) {
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            std::int32_t info = -1;
            auto* routine = continued && !first ? &TQCEN : &TQCE;
            routine(" ", 1, &zero, &zero, vals, &info);
            first = false;
            ASSERT_EQ(info, 0) << "x_B " << x << " T " << t;
            const Expected e = closed_form(x, t);
            const std::string at = "x_B " + std::to_string(x) + " T " + std::to_string(t);
            EXPECT_NEAR(result("A", liquid, 0), e.liquid, 1e-7) << at;
            EXPECT_NEAR(result("A", a_solid, 0), e.a_solid, 1e-7) << at;
            EXPECT_NEAR(result("A", b_solid, 0), e.b_solid, 1e-7) << at;
            if (e.liquid > 0.0) {
                EXPECT_NEAR(result("XP", liquid, 2), e.liquid_b, 1e-7) << at;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FreshAndContinued, EutecticSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "continued" : "fresh"; });

// minimiser_regular_gap.dat: L = 3 R 1000 J, critical point 1500 K. The A-rich binodal x solves
// ln((1 - x)/x) = (3000/T)(1 - 2x) on (0, 0.5); the B-rich one is 1 - x.
double binodal(double t)
{
    double lo = 1e-12;
    double hi = 0.5 - 1e-12;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double f = std::log((1.0 - mid) / mid) - (3000.0 / t) * (1.0 - 2.0 * mid);
        (f > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

class GapSweep : public ::testing::TestWithParam<bool> {};

TEST_P(GapSweep, EveryPointMatchesTheBinodal)
{
    const bool continued = GetParam();
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("minimiser_regular_gap.dat"), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    for (int i = 1; i <= 19; i += 2) {
        const double x = 0.05 * i;
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0 - x), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, x), 0);
        bool first = true;
        for (double t = 1550.0; t >= 950.0; t -= 50.0) {
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            std::int32_t info = -1;
            auto* routine = continued && !first ? &TQCEN : &TQCE;
            routine(" ", 1, &zero, &zero, vals, &info);
            first = false;
            const std::string at = "x_B " + std::to_string(x) + " T " + std::to_string(t);
            ASSERT_EQ(info, 0) << at;
            // Both copies share the name: read them by number, the B fraction of each present one.
            double amount[2] = {0.0, 0.0};
            double x_b[2] = {0.0, 0.0};
            for (std::int32_t p = 1; p <= 2; ++p) {
                const double a = result("A", p, 1);
                const double b = result("A", p, 2);
                amount[p - 1] = a + b;
                x_b[p - 1] = a + b > 0.0 ? b / (a + b) : -1.0;
            }
            const double xb = t < 1500.0 ? binodal(t) : 0.5;
            if (t < 1500.0 && x > xb && x < 1.0 - xb) {
                // Near the critical point G is flat in x, so the minimiser's potential tolerance
                // allows a wider spread of compositions there.
                const double tolerance = t > 1400.0 ? 1e-6 : 1e-7;
                ASSERT_GT(std::min(amount[0], amount[1]), 0.0) << at;
                EXPECT_NEAR(std::min(x_b[0], x_b[1]), xb, tolerance) << at;
                EXPECT_NEAR(std::max(x_b[0], x_b[1]), 1.0 - xb, tolerance) << at;
                // Lever rule: the B-rich share is (x - xb) / (1 - 2 xb).
                const double rich = x_b[0] > x_b[1] ? amount[0] : amount[1];
                EXPECT_NEAR(rich, (x - xb) / (1.0 - 2.0 * xb), tolerance) << at;
            } else {
                EXPECT_NEAR(std::max(amount[0], amount[1]), 1.0, 1e-10) << at;
                EXPECT_EQ(std::min(amount[0], amount[1]), 0.0) << at;
                EXPECT_NEAR(amount[0] > amount[1] ? x_b[0] : x_b[1], x, 1e-10) << at;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FreshAndContinued, GapSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "continued" : "fresh"; });

// Temperature maps across the eutectic diagram, down and up, at each composition: the liquidus
// on the side of the composition, then the eutectic, T_E = 692.3460809021412 K, where both
// liquidus fractions add to 1.
// Runs a map to its end; the value of `value` at each boundary it reports.
std::vector<double> map_values(const char* first, const char* next, double from, double to, const char* value)
{
    std::vector<double> found;
    const std::int32_t zero = 0;
    const double vals[2] = {from, to};
    std::int32_t icont = 0;
    std::int32_t info = -1;
    TQMAP(first, 2, &zero, &zero, vals, &icont, &info);
    EXPECT_EQ(info, 0) << first << " " << from << " to " << to;
    for (int calls = 0; info == 0 && icont > 0 && calls < 20; ++calls) {
        TQMAP(next, 2, &zero, &zero, vals, &icont, &info);
        EXPECT_EQ(info, 0) << first << " " << from << " to " << to << " call " << calls;
        if (info == 0 && calls >= 1) found.push_back(result(value, 0, 0));
    }
    EXPECT_EQ(icont, 0);
    return found;
}

class EutecticMapSweep : public ::testing::TestWithParam<bool> {};

TEST_P(EutecticMapSweep, FindsTheLiquidusAndTheEutecticAtEveryComposition)
{
    const bool down = GetParam();
    constexpr double kEutectic = 692.3460809021412;
    const double x_eutectic = std::exp(-(12000.0 / kR) * (1.0 / kEutectic - 1.0 / 1200.0));
    for (int i = 1; i <= 19; i += 2) {
        const double x = 0.05 * i;
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("minimiser_eutectic.dat"), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0 - x), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, x), 0);
        const double liquidus = x < x_eutectic ? 1.0 / (1e-3 - kR * std::log(1.0 - x) / 10000.0)
                                               : 1.0 / (1.0 / 1200.0 - kR * std::log(x) / 12000.0);
        std::vector<double> t = down ? map_values("TF", "TN", 1300.0, 600.0, "T") : map_values("TF", "TN", 600.0, 1300.0, "T");
        std::sort(t.begin(), t.end());
        const std::string at = "x_B " + std::to_string(x);
        ASSERT_EQ(t.size(), 2u) << at;
        EXPECT_NEAR(t[0], kEutectic, 1e-3) << at;
        EXPECT_NEAR(t[1], liquidus, 1e-3) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(DownAndUp, EutecticMapSweep, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "down" : "up"; });

// Temperature maps across the gap, down and up: one boundary at T_b(x) = 3000 (1 - 2x) /
// ln((1 - x)/x), none where the binodal stays below the map (x = 0.05 and 0.95: 917 K).
class GapMapSweep : public ::testing::TestWithParam<bool> {};

TEST_P(GapMapSweep, FindsTheBinodalAtEveryComposition)
{
    const bool down = GetParam();
    for (int i = 1; i <= 19; i += 2) {
        const double x = 0.05 * i;
        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("minimiser_regular_gap.dat"), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0 - x), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, x), 0);
        const double t_b = 3000.0 * (1.0 - 2.0 * x) / std::log((1.0 - x) / x);
        const std::vector<double> t = down ? map_values("TF", "TN", 1550.0, 950.0, "T") : map_values("TF", "TN", 950.0, 1550.0, "T");
        const std::string at = "x_B " + std::to_string(x);
        if (t_b < 950.0) {
            EXPECT_TRUE(t.empty()) << at;
            continue;
        }
        ASSERT_EQ(t.size(), 1u) << at;
        EXPECT_NEAR(t[0], t_b, 1e-3) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(DownAndUp, GapMapSweep, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "down" : "up"; });

// Precipitation targets at every composition of the eutectic, started above and below: the
// first solid leaves the liquid at the liquidus; the other solid forms at the eutectic.
class EutecticTargetSweep : public ::testing::TestWithParam<double> {};

TEST_P(EutecticTargetSweep, FindsTheLiquidusAndTheEutectic)
{
    const double start = GetParam();
    constexpr double kEutectic = 692.3460809021412;
    const double x_eutectic = std::exp(-(12000.0 / kR) * (1.0 / kEutectic - 1.0 / 1200.0));
    const std::int32_t zero = 0;
    for (int i = 1; i <= 19; i += 2) {
        const double x = 0.05 * i;
        const bool a_side = x < x_eutectic;
        const double liquidus = a_side ? 1.0 / (1e-3 - kR * std::log(1.0 - x) / 10000.0)
                                       : 1.0 / (1.0 / 1200.0 - kR * std::log(x) / 12000.0);
        const std::string at = "x_B " + std::to_string(x) + " from " + std::to_string(start);
        for (const bool precipitation : {true, false}) {
            qv::testing::start_clean();
            ASSERT_EQ(qv::testing::read_ascii("minimiser_eutectic.dat"), 0);
            ASSERT_EQ(set_condition("IA", 0, 1, 1.0 - x), 0);
            ASSERT_EQ(set_condition("IA", 0, 2, x), 0);
            if (precipitation) {
                ASSERT_EQ(set_condition("A", phase_index("LIQUID"), 0, -1.0), 0);
            } else {
                ASSERT_EQ(set_condition("A", phase_index(a_side ? "B(s)" : "A(s)"), 0, 0.0), 0);
            }
            const double vals[2] = {start, 0.0};
            std::int32_t info = -1;
            TQCE("T", 1, &zero, &zero, vals, &info);
            ASSERT_EQ(info, 0) << at << (precipitation ? " precipitation" : " formation");
            EXPECT_NEAR(result("T", 0, 0), precipitation ? liquidus : kEutectic, 1e-3)
                << at << (precipitation ? " precipitation" : " formation");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StartTemperatures, EutecticTargetSweep, ::testing::Values(650.0, 900.0, 1250.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "from_" + std::to_string(static_cast<int>(info.param));
                         });

// At each temperature between the eutectic and 1200 K, 1 mol A and B added as B(l): B(s) joins
// once the liquid reaches the B liquidus x_B = exp(-(12000/R)(1/T - 1/1200)), after
// x_B / (1 - x_B) mol B (below the A liquidus, A(s) is there from the start and leaves first;
// above 1000 K the A side is all liquid). An amount target (formation of B(s)) and an amount
// map over the incoming B(l) both find it.
TEST(AmountSweep, TargetAndMapFindWhereTheSecondSolidJoins)
{
    for (double t = 700.0; t <= 1150.0; t += 50.0) {
        const double xb = std::exp(-(12000.0 / kR) * (1.0 / t - 1.0 / 1200.0));
        const double joins = xb / (1.0 - xb);
        const std::string at = "T " + std::to_string(t);
        for (const bool map : {false, true}) {
            qv::testing::start_clean();
            ASSERT_EQ(qv::testing::read_ascii("minimiser_eutectic.dat"), 0);
            ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            const std::int32_t liquid = phase_index("LIQUID");
            const std::int32_t b_liquid = 2;
            const double vals[2] = {0.01, 20.0};
            std::int32_t info = -1;
            if (!map) {
                ASSERT_EQ(set_condition("A", phase_index("B(s)"), 0, 0.0), 0);
                TQCE("IA", 2, &liquid, &b_liquid, vals, &info);
                ASSERT_EQ(info, 0) << at;
                EXPECT_NEAR(result("IA", liquid, b_liquid), joins, 1e-5 * joins) << at << " target";
                continue;
            }
            std::int32_t icont = 0;
            TQMAP("IAF", 3, &liquid, &b_liquid, vals, &icont, &info);
            ASSERT_EQ(info, 0) << at;
            std::vector<double> found;
            for (int calls = 0; info == 0 && icont > 0 && calls < 20; ++calls) {
                TQMAP("IAN", 3, &liquid, &b_liquid, vals, &icont, &info);
                ASSERT_EQ(info, 0) << at << " call " << calls;
                if (calls >= 1) found.push_back(result("IA", liquid, b_liquid));
            }
            EXPECT_EQ(icont, 0) << at;
            // Below 1000 K the A(s) that starts beside the liquid dissolves first.
            ASSERT_FALSE(found.empty()) << at;
            EXPECT_NEAR(found.back(), joins, 1e-4 * joins) << at << " map";
            if (t < 1000.0) {
                const double xa = std::exp(-(10000.0 / kR) * (1.0 / t - 1.0 / 1000.0));
                ASSERT_EQ(found.size(), 2u) << at;
                EXPECT_NEAR(found.front(), (1.0 - xa) / xa, 1e-4 * (1.0 - xa) / xa) << at << " map";
            }
        }
    }
}

// A2 = 2 A (minimiser_dimer_gas.dat: G(A2) = -20000 J/mol, G(A) = 0) with 1 mol of the component:
// x_A^2 P / (1 - x_A) = K = exp(-20000 / (R T)). At a given pressure x_A solves the quadratic; at a
// given volume the gas holds N = 1 / (2 - x_A) mol at P = N R T / (100 V) bar, and x_A is found by
// bisection. A grid of temperatures by pressures and by volumes, fresh and continued.
double dimer_fraction_at_pressure(double t, double p)
{
    const double k = std::exp(-20000.0 / (kR * t));
    return (-k + std::sqrt(k * k + 4.0 * p * k)) / (2.0 * p);
}

double dimer_fraction_at_volume(double t, double v)
{
    const double k = std::exp(-20000.0 / (kR * t));
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 200; ++i) {
        const double x = 0.5 * (lo + hi);
        const double p = kR * t / (100.0 * v * (2.0 - x));
        (x * x * p / (1.0 - x) < k ? lo : hi) = x;
    }
    return 0.5 * (lo + hi);
}

class DimerGasSweep : public ::testing::TestWithParam<bool> {};

TEST_P(DimerGasSweep, MatchesTheClosedFormAtGivenPressureAndGivenVolume)
{
    const bool continued = GetParam();
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("minimiser_dimer_gas.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    const std::int32_t gas = phase_index("GAS");
    const std::int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    bool first = true;
    for (const bool volume : {false, true}) {
        for (const double given : volume ? std::vector<double>{1.0, 10.0, 100.0, 1000.0}
                                         : std::vector<double>{0.01, 0.1, 1.0, 10.0, 100.0}) {
            ASSERT_EQ(set_condition(volume ? "VT" : "P", 0, 0, given), 0);
            for (double t = 600.0; t <= 2000.0; t += 200.0) {
                ASSERT_EQ(set_condition("T", 0, 0, t), 0);
                std::int32_t info = -1;
                auto* routine = continued && !first ? &TQCEN : &TQCE;
                routine(" ", 1, &zero, &zero, vals, &info);
                first = false;
                const std::string at = std::string(volume ? "V " : "P ") + std::to_string(given) + " T " + std::to_string(t);
                ASSERT_EQ(info, 0) << at;
                const double x = volume ? dimer_fraction_at_volume(t, given) : dimer_fraction_at_pressure(t, given);
                EXPECT_NEAR(result("XP", gas, 1), 1.0, 1e-12) << at;  // one component
                EXPECT_NEAR(result("A", gas, 0), 1.0 / (2.0 - x), 1e-8) << at;
                const double xa = result("XC", gas, 1);
                EXPECT_NEAR(xa, x, 1e-8 * std::max(x, 1e-3)) << at;
                if (volume) {
                    const double p = kR * t / (100.0 * given * (2.0 - x));
                    EXPECT_NEAR(result("P", 0, 0), p, 1e-8 * p) << at;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FreshAndContinued, DimerGasSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "continued" : "fresh"; });

// AB(s) = A(s) + B(g) (decomposition.dat: G(AB) = -100000 + 80 T J/mol, the others 0) holds
// B(g) at P = exp(-(100000 - 80 T)/(R T)) bar. With 1 mol A and 1.5 mol B, a pressure map meets
// it where AB(s) forms; with 1 mol of each, a volume map meets it where the last AB(s) is used
// up, at V = R T / (100 P) dm3 for the 1 mol of gas. Both directions, at several temperatures.
class DecompositionMapSweep : public ::testing::TestWithParam<bool> {};

TEST_P(DecompositionMapSweep, PressureAndVolumeMapsMeetTheDecomposition)
{
    const bool upward = GetParam();
    for (double t = 1100.0; t <= 1300.0; t += 50.0) {
        const double p_eq = std::exp(-(100000.0 - 80.0 * t) / (kR * t));
        const double v_eq = kR * t / (100.0 * p_eq);
        const std::string at = "T " + std::to_string(t);

        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("decomposition.dat"), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 1.5), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        const std::vector<double> p = upward ? map_values("PF", "PN", 0.05 * p_eq, 20.0 * p_eq, "P")
                                             : map_values("PF", "PN", 20.0 * p_eq, 0.05 * p_eq, "P");
        EXPECT_EQ(p.size(), 1u) << at << " pressure";
        if (p.size() == 1u) {
            EXPECT_NEAR(p[0], p_eq, 1e-5 * p_eq) << at;
        }

        qv::testing::start_clean();
        ASSERT_EQ(qv::testing::read_ascii("decomposition.dat"), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        const std::vector<double> v = upward ? map_values("VF", "VN", 0.1 * v_eq, 10.0 * v_eq, "VT")
                                             : map_values("VF", "VN", 10.0 * v_eq, 0.1 * v_eq, "VT");
        EXPECT_EQ(v.size(), 1u) << at << " volume";
        if (v.size() == 1u) {
            EXPECT_NEAR(v[0], v_eq, 1e-4 * v_eq) << at;
        }
    }
}

// The state at V = ratio V_eq: short of V_eq the gas stays at P_eq and holds `ratio` mol of B,
// the rest stays in AB(s); past it all of B is gas at P_eq / ratio.
void expect_state_at_volume(double t, double ratio, const std::string& at)
{
    const double p_eq = std::exp(-(100000.0 - 80.0 * t) / (kR * t));
    const bool past = ratio > 1.0;
    const double gas = past ? 1.0 : ratio;
    const double p = past ? p_eq / ratio : p_eq;
    // The pressure search stops once ln P is known to 1e-6.
    EXPECT_NEAR(result("P", 0, 0), p, 1e-5 * p) << at;
    EXPECT_NEAR(result("A", phase_index("GAS"), 1), gas, 1e-5) << at;
    EXPECT_NEAR(result("A", phase_index("AB(s)"), 1), 1.0 - gas, 1e-5) << at;
    EXPECT_NEAR(result("A", phase_index("A(s)"), 1), gas, 1e-5) << at;
}

struct VolumeEnds {
    double t;
    double start_ratio;  // of V_eq
    double end_ratio;
};

class DecompositionMapSweepEnds : public ::testing::TestWithParam<VolumeEnds> {};

// The start and end calls of a volume map solve the pressure that fills the volume inside the
// map; where AB(s) and the gas share the volume, the amounts between the ends of that pressure
// bracket follow the volume, whatever the temperature.
TEST_P(DecompositionMapSweepEnds, EndPointsHoldTheGasThatFillsTheVolume)
{
    const VolumeEnds e = GetParam();
    const double p_eq = std::exp(-(100000.0 - 80.0 * e.t) / (kR * e.t));
    const double v_eq = kR * e.t / (100.0 * p_eq);
    const std::string at = "T " + std::to_string(e.t);
    qv::testing::start_clean();
    ASSERT_EQ(qv::testing::read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, e.t), 0);
    const std::int32_t zero = 0;
    const double vals[2] = {e.start_ratio * v_eq, e.end_ratio * v_eq};
    std::int32_t icont = 0;
    std::int32_t info = -1;
    TQMAP("VF", 2, &zero, &zero, vals, &icont, &info);
    ASSERT_EQ(info, 0) << at;
    EXPECT_GT(icont, 0) << at;
    expect_state_at_volume(e.t, e.start_ratio, at + " start");
    TQMAP("VN", 2, &zero, &zero, vals, &icont, &info);
    ASSERT_EQ(info, 0) << at;
    EXPECT_GT(icont, 0) << at;
    expect_state_at_volume(e.t, e.end_ratio, at + " end");
}

INSTANTIATE_TEST_SUITE_P(SeveralTemperatures, DecompositionMapSweepEnds,
                         ::testing::Values(VolumeEnds{1100.0, 0.1, 10.0}, VolumeEnds{1100.0, 10.0, 0.1},
                                           VolumeEnds{1150.0, 0.5, 2.0}, VolumeEnds{1200.0, 0.1, 10.0},
                                           VolumeEnds{1250.0, 0.9, 1.1}, VolumeEnds{1300.0, 2.0, 0.3}),
                         [](const ::testing::TestParamInfo<VolumeEnds>& info) {
                             const VolumeEnds& e = info.param;
                             return "T" + std::to_string(static_cast<int>(e.t)) +
                                    (e.start_ratio < e.end_ratio ? "_upward" : "_downward");
                         });

INSTANTIATE_TEST_SUITE_P(BothDirections, DecompositionMapSweep, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "upward" : "downward"; });

}  // namespace
}  // namespace qv
