// Equilibria with a quasichemical pair liquid (end members A, B with factors 1 and 1.5, pair
// terms -20000 J and 5000 J xi_A), both solids and a dimerising gas of A, checked by the
// certificate across the composition range and against the pair model worked out independently
// (a short script of our own): at 1000 K the liquid alone is stable for x_A between the liquidus
// compositions 0.42896197414233512 (with B(s)) and 0.66719716819045769 (with A(s)).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"
#include "support/listing.hpp"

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

constexpr double kR = testing::kCertificateR;

const std::vector<Constituent> kSystem = {
    {"GAS", "A(g)", {1.0, 0.0}, 30000.0},   {"GAS", "A2(g)", {2.0, 0.0}, 20000.0},
    {"LIQUID", "A", {1.0, 0.0}, 0.0},       {"LIQUID", "B", {0.0, 1.0}, 0.0},
    {"A(s)", "A(s)", {1.0, 0.0}, -6000.0},  {"B(s)", "B(s)", {0.0, 1.0}, -8000.0},
};

void calculate_at(double x_a, double t, double p)
{
    load("pair_liquid_binary.dat");
    set_incoming_amounts({x_a, 1.0 - x_a});
    ASSERT_EQ(set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(set_condition("P", 0, 0, p), 0);
    ASSERT_EQ(calculate(), 0);
}

// G of the system is the sum of amount times potential over the constituents, each potential
// its G from the data-file plus RT ln(activity).
void expect_gibbs_energy_is_the_sum(double t)
{
    const testing::CertifiedState s = read_certified_state(kSystem);
    double sum = 0.0;
    for (std::size_t i = 0; i < kSystem.size(); ++i) {
        if (s.amount[i] > 0.0) sum += s.amount[i] * (kSystem[i].g_a + kSystem[i].g_b * t + kR * t * std::log(s.activity[i]));
    }
    const double g = result("G", 0, 0);
    EXPECT_NEAR(sum, g, 1e-7 * std::fabs(g) + 1e-6);
}

class PairLiquidSweep : public ::testing::TestWithParam<double> {};

TEST_P(PairLiquidSweep, CertificateHoldsAtOneBar)
{
    calculate_at(GetParam(), 1000.0, 1.0);
    expect_certificate(kSystem, {GetParam(), 1.0 - GetParam()}, 1000.0);
    expect_gibbs_energy_is_the_sum(1000.0);
}

// At 0.02 bar the gas takes A out of the liquid wherever A is plentiful.
TEST_P(PairLiquidSweep, CertificateHoldsWithTheGas)
{
    calculate_at(GetParam(), 1000.0, 0.02);
    expect_certificate(kSystem, {GetParam(), 1.0 - GetParam()}, 1000.0);
    expect_gibbs_energy_is_the_sum(1000.0);
}

INSTANTIATE_TEST_SUITE_P(Compositions, PairLiquidSweep,
                         ::testing::Values(0.02, 0.1, 0.25, 0.4, 0.45, 0.5, 0.6, 0.66, 0.7, 0.85, 0.98));

// From a fresh start at every point of a grid in T, P and composition: where the solids melt,
// where the gas takes A away, and where the liquid is gone.
TEST(PairLiquidGrid, CertificateHoldsEverywhere)
{
    for (double t : {500.0, 800.0, 1200.0, 2000.0, 3000.0}) {
        for (double p : {1.0, 0.01, 1e-4}) {
            for (int i = 1; i < 20; ++i) {
                const double x = i / 20.0;
                SCOPED_TRACE(::testing::Message() << "T " << t << " P " << p << " x_A " << x);
                calculate_at(x, t, p);
                expect_certificate(kSystem, {x, 1.0 - x}, t);
                expect_gibbs_energy_is_the_sum(t);
            }
        }
    }
}

// Cp, the second difference of relaxed Gibbs energies 0.1 K apart, against the central difference
// of H over 0.1 K, also where the liquid meets a solid (its composition then moves with T): the
// relaxed points of the stencil must leave residues far below what the second difference shows.
TEST(PairLiquidValues, HeatCapacityIsTheSlopeOfTheEnthalpy)
{
    struct Point {
        double x_a, t;
    };
    for (const Point& c : {Point{0.2, 1200.0}, Point{0.2, 1800.0}, Point{0.4, 900.0}, Point{0.8, 1500.0}, Point{0.6, 1200.0}}) {
        SCOPED_TRACE(::testing::Message() << "T " << c.t << " x_A " << c.x_a);
        const auto enthalpy = [&](double t) {
            calculate_at(c.x_a, t, 1.0);
            return result("H", 0, 0);
        };
        const double slope = (enthalpy(c.t + 0.05) - enthalpy(c.t - 0.05)) / 0.1;
        calculate_at(c.x_a, c.t, 1.0);
        expect_certificate(kSystem, {c.x_a, 1.0 - c.x_a}, c.t);
        EXPECT_NEAR(result("CP", 0, 0), slope, 2e-5 * std::max(1.0, std::fabs(slope)));
    }
}

// V against the central difference of G over 10 bar either side of 100 bar, x_A = 0.5 at 1000 K
// (the liquid alone). Without a pressure term the potentials do not move with P: the result step
// then takes the volumes as 0 without relaxing, and G must indeed stay put. With the A-B term given
// 2 J/bar (a copy of the file), the pairs shift with P as well: V from the relaxed pressure steps.
TEST(PairLiquidValues, VolumeIsTheSlopeOfTheGibbsEnergy)
{
    std::ifstream in(testing::data_file("pair_liquid_binary.dat"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string plain_term = "2\n1 2 0 0 -20000.0 0.0\n";
    const std::size_t at = text.find(plain_term);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, plain_term.size(), "102\n1 2 0 0 -20000.0 0.0 2.0 0.0\n");
    const std::string with_pressure_term = ::testing::TempDir() + "pair_liquid_pressure_term.dat";
    std::ofstream(with_pressure_term) << text;

    for (const std::string& file : {testing::data_file("pair_liquid_binary.dat"), with_pressure_term}) {
        SCOPED_TRACE(file);
        const auto calculate_at_pressure = [&](double p) {
            testing::start_clean();
            ASSERT_EQ(testing::read_file(file, false), 0);
            set_incoming_amounts({0.5, 0.5});
            ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
            ASSERT_EQ(set_condition("P", 0, 0, p), 0);
            ASSERT_EQ(calculate(), 0);
            ASSERT_NEAR(result("A", phase_index("LIQUID"), 0), 1.0, 1e-9);
            expect_certificate(kSystem, {0.5, 0.5}, 1000.0);
        };
        ASSERT_NO_FATAL_FAILURE(calculate_at_pressure(90.0));
        const double g_below = result("G", 0, 0);
        ASSERT_NO_FATAL_FAILURE(calculate_at_pressure(110.0));
        const double g_above = result("G", 0, 0);
        ASSERT_NO_FATAL_FAILURE(calculate_at_pressure(100.0));
        const double slope = (g_above - g_below) / 20.0 * 0.01;  // J/bar to dm3
        EXPECT_NEAR(result("V", 0, 0), slope, 1e-9);
        if (file == with_pressure_term) {
            EXPECT_GT(slope, 1e-3);
        } else {
            EXPECT_EQ(result("V", 0, 0), 0.0);
            EXPECT_EQ(g_above, g_below);
        }
    }
}

// Inside the liquid range the liquid's potentials are those of the pair model at the input:
// mu_A / RT = -1.6534217663605416 and mu_B / RT = -1.3407732902586284 at x_A = 0.5.
TEST(PairLiquidValues, SingleLiquidHasThePairModelPotentials)
{
    calculate_at(0.5, 1000.0, 1.0);
    const double rt = kR * 1000.0;
    const std::int32_t liquid = phase_index("LIQUID");
    EXPECT_NEAR(result("A", liquid, 0), 1.0, 1e-9);
    EXPECT_NEAR(std::log(result("AC", liquid, constituent_index(liquid, "A"))), -1.6534217663605416, 1e-7);
    EXPECT_NEAR(std::log(result("AC", liquid, constituent_index(liquid, "B"))), -1.3407732902586284, 1e-7);
    EXPECT_NEAR(result("MU", 0, 1) / rt, -1.6534217663605416, 1e-7);
}

// The liquid's pair fractions reach the caller through DEVURI, like pairs by one end member
// twice: at x_A = 0.5, X_AA = 0.054059136827953845, X_BB = 0.25405913682795384 and
// X_AB = 0.69188172634409231 (pair balance X_AB^2 = 4 X_AA X_BB exp(-2 C_AB)).
TEST(PairLiquidValues, PairFractionsOfTheLiquid)
{
    calculate_at(0.5, 1000.0, 1.0);
    std::int32_t liquid = phase_index("LIQUID");
    const double expected[][3] = {{1, 1, 0.054059136827953845}, {2, 2, 0.25405913682795384},
                                  {1, 2, 0.69188172634409231}, {2, 1, 0.69188172634409231}};
    const std::int32_t none = 0;
    for (const auto& e : expected) {
        std::int32_t a = static_cast<std::int32_t>(e[0]);
        std::int32_t b = static_cast<std::int32_t>(e[1]);
        double v = -1.0;
        std::int32_t info = -1;
        DEVURI(&liquid, &a, &b, &none, &none, &v, &info);
        ASSERT_EQ(info, 0);
        EXPECT_NEAR(v, e[2], 1e-7) << a << " " << b;
    }
}

// The listing variant lists the liquid's end members as its constituents, each once and with
// finite values, and below the liquid its pairs with their fractions and the amount of pairs:
// each end member i has 2 q_i n_i pair ends (q 1 and 1.5), A-A and half of A-B holding A's.
TEST(PairLiquidValues, ListingVariantListsTheEndMembersAndThePairs)
{
    load("pair_liquid_binary.dat");
    set_incoming_amounts({0.5, 0.5});
    ASSERT_EQ(set_condition("T", 0, 0, 1000.0), 0);
    testing::ScratchDirectory scratch;
    const std::string text = testing::listed(scratch.file("table.txt"), [] {
        const std::int32_t zero = 0;
        const double vals[2] = {0.0, 0.0};
        std::int32_t info = -1;
        TQCEL(" ", 1, &zero, &zero, vals, &info);
        EXPECT_EQ(info, 0);
    });
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    const std::size_t liquid = text.find(" PHASE: LIQUID");
    ASSERT_NE(liquid, std::string::npos) << text;
    const std::vector<std::string> rows = testing::split_lines(text.substr(liquid));
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[1].rfind(" A   ", 0), 0u) << text;
    EXPECT_EQ(rows[2].rfind(" B   ", 0), 0u) << text;
    EXPECT_EQ(rows[3].rfind(" TOTAL:", 0), 0u) << text;

    const auto pairs = testing::listed_pairs(text, "    Mole fraction of pairs:");
    ASSERT_EQ(pairs.size(), 4u) << text;
    double aa = 0.0, bb = 0.0, ab = 0.0, total = 0.0;
    for (const auto& [name, value] : pairs) {
        if (name == "A-A") aa = value;
        if (name == "B-B") bb = value;
        if (name == "A-B") ab = value;
        if (name == "Total amount/mol") total = value;
    }
    EXPECT_NEAR(aa + bb + ab, 1.0, 1e-4) << text;
    EXPECT_NEAR(total * (2.0 * aa + ab), 2.0 * 1.0 * 0.5, 1e-4) << text;
    EXPECT_NEAR(total * (2.0 * bb + ab), 2.0 * 1.5 * 0.5, 1e-4) << text;
    // The fraction DEVURI reports, as printed.
    std::int32_t liquid_phase = phase_index("LIQUID");
    std::int32_t a = 1, b = 2, none = 0, info = 0;
    double v = 0.0;
    DEVURI(&liquid_phase, &a, &b, &none, &none, &v, &info);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(ab, v, 1e-4 * v);
}

// With A in excess the liquid sits on the A(s) liquidus.
TEST(PairLiquidValues, LiquidOnTheLiquidusOfA)
{
    calculate_at(0.8, 1000.0, 1.0);
    const std::int32_t liquid = phase_index("LIQUID");
    const double n_a = result("A", liquid, constituent_index(liquid, "A"));
    const double n_b = result("A", liquid, constituent_index(liquid, "B"));
    EXPECT_NEAR(n_a / (n_a + n_b), 0.66719716819045769, 1e-7);
    // Lever rule: 0.8 mol of A and 0.2 of B, B all in the liquid.
    EXPECT_NEAR(result("A", liquid, 0), 0.2 / (1.0 - 0.66719716819045769), 1e-6);
    EXPECT_NEAR(result("AC", phase_index("A(s)"), 0), 1.0, 1e-9);
}

// The ternary pair liquid of Fe, Ni, Cu (factors 0.6887, 0.6887, 0.5; a Fe-Ni term and a
// designation of the triple) beside Cu(s): G = a + b T + c T ln T of each constituent.
struct TernaryPoint {
    double fe;
    double ni;
    double cu;
    double t;
};

class TernaryPairLiquid : public ::testing::TestWithParam<TernaryPoint> {};

TEST_P(TernaryPairLiquid, CertificateHolds)
{
    const TernaryPoint& c = GetParam();
    const double t_ln_t = c.t * std::log(c.t);
    const std::vector<Constituent> system = {
        {"LIQUID", "Fe", {1.0, 0.0, 0.0}, -1000.0 - 5.0 * t_ln_t, 20.0},
        {"LIQUID", "Ni", {0.0, 1.0, 0.0}, -2000.0 - 5.0 * t_ln_t, 20.0},
        {"LIQUID", "Cu", {0.0, 0.0, 1.0}, -3000.0 - 5.0 * t_ln_t, 20.0},
        {"Cu(s)", "Cu(s)", {0.0, 0.0, 1.0}, -6.0 * t_ln_t, 30.0},
    };
    load("pair_liquid.dat");
    set_incoming_amounts({c.fe, c.ni, c.cu});
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(calculate(), 0);
    expect_certificate(system, {c.fe, c.ni, c.cu}, c.t);
}

INSTANTIATE_TEST_SUITE_P(Compositions, TernaryPairLiquid,
                         ::testing::Values(TernaryPoint{0.3, 0.3, 0.4, 1500.0}, TernaryPoint{0.1, 0.1, 0.8, 1200.0},
                                           TernaryPoint{0.45, 0.45, 0.1, 1000.0},
                                           TernaryPoint{0.01, 0.7, 0.29, 1300.0},
                                           TernaryPoint{0.6, 0.01, 0.39, 900.0},
                                           TernaryPoint{0.2, 0.05, 0.75, 800.0}));

}  // namespace
}  // namespace qv
