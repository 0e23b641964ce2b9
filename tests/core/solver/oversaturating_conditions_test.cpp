// Activity conditions that alone hold a phase above activity 1 leave no equilibrium: the ideal gas
// of oversaturating_conditions.dat with A(g) and A2(g) fixed together above a total fraction of 1
// (each alone below it), and the polynomial liquid whose end member A(l) lies above the activity
// of A(s) that is given. Such a call fails with 701 as it always did, now before any trial
// assemblage; the same condition just inside the bound still calculates an equilibrium. A pure
// phase made of the conditioned species' composition (glassy carbon beside graphite held at its
// activity) likewise, and an ionic liquid whose end member of one component lies above the pure
// phase held at its activity. And a compound whose activity is given, with the incoming amounts in
// its own proportion.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::CertifiedConstituent;

constexpr double kT = 1000.0;  // K
constexpr double kB = 1.0;     // mol of B; A is open

std::vector<CertifiedConstituent> fixture()
{
    return {
        {"GAS", "A(g)", {1, 0}, -5000.0, 0.0},    {"GAS", "A2(g)", {2, 0}, -10000.0, 0.0},
        {"GAS", "B(g)", {0, 1}, 50000.0, 0.0},    {"LIQUID", "A(l)", {1, 0}, 0.0, 0.0},
        {"LIQUID", "B(l)", {0, 1}, 0.0, 0.0},     {"A(s)", "A(s)", {1, 0}, -1000.0, 0.0},
        {"B(s)", "B(s)", {0, 1}, -2000.0, 0.0},   {"AB(s)", "AB(s)", {1, 1}, -30000.0, 5.0},
    };
}

struct ConditionCase {
    const char* id;
    const char* phase;        // of the constituent whose activity is given
    const char* constituent;
    double activity;
    bool without_gas;
    std::int32_t info;
};

// The bounds by hand at 1000 K and 1 bar (RT = 8314.51 J/mol):
// - A(g) at a: x(A) = a, x(A2) = a^2 exp((2 G(A(g)) - G(A2(g)))/RT) = a^2, the gas sum a + a^2
//   passes 1 at a = 0.618.
// - A(s) at a (no gas): A(l)'s activity a exp((G(A(s)) - G(A(l)))/RT) = 0.8867 a passes 1 at
//   a = 1.128.
const ConditionCase kCases[] = {
    {"gas_sum_above_one", "GAS", "A(g)", 0.8, false, 701},
    {"gas_sum_just_above_one", "GAS", "A(g)", 0.63, false, 701},
    {"gas_sum_below_one", "GAS", "A(g)", 0.5, false, 0},
    {"liquid_end_member_above_one", "A(s)", "A(s)", 2.0, true, 701},
    {"liquid_end_member_just_above_one", "A(s)", "A(s)", 1.15, true, 701},
    {"liquid_end_member_below_one", "A(s)", "A(s)", 0.5, true, 0},
};

class OversaturatingConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(OversaturatingConditions, FailWith701OrCalculateAnEquilibrium)
{
    const ConditionCase& c = GetParam();
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("oversaturating_conditions.dat"), 0);
    if (c.without_gas) {
        std::int32_t p = testing::phase_index("GAS");
        std::int32_t info = 0;
        TQCSP(&p, "ELIMINATED", 10, &info);
        ASSERT_EQ(info, 0);
    }
    ASSERT_EQ(testing::set_condition("T", 0, 0, kT), 0);
    ASSERT_EQ(testing::set_condition("P", 0, 0, 1.0), 0);
    ASSERT_EQ(testing::set_condition("IA", 0, 2, kB), 0);
    const std::int32_t p = testing::phase_index(c.phase);
    ASSERT_EQ(testing::set_condition("AC", p, testing::constituent_index(p, c.constituent), c.activity), 0);
    // A continued call of a failed one starts afresh and fails the same way.
    for (const bool continued : {false, true}) {
        SCOPED_TRACE(continued ? "continued" : "fresh");
        ASSERT_EQ(testing::calculate(continued), c.info);
        if (c.info != 0) continue;
        EXPECT_NEAR(testing::result("AC", p, testing::constituent_index(p, c.constituent)), c.activity, 1e-9 * c.activity);
        // A is open: its amount is what the equilibrium took up; B is balanced.
        std::vector<CertifiedConstituent> system = fixture();
        if (c.without_gas) system.erase(system.begin(), system.begin() + 3);
        testing::expect_certificate(system, {testing::result("A", 0, 1), kB}, kT);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OversaturatingConditions, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.id); });

// The ionic liquid of ionic_liquid_compounds.dat, (A+1)(B-2,Va,B), without its gas at 1200 K (RT =
// 9977.41 J/mol): its end member A+1:Va (G = 2100 - 6.95 T = -6240 J) has the activity
// a exp(6240/RT) = 1.8690 a beside A(s) held at a, which passes 1 at a = 0.5351; the neutral B
// (G = 17500 - 24.2 T = -11540 J) has 3.1793 b beside B(s) held at b, passing 1 at b = 0.3145.
// The other component is balanced at 1 mol.
struct IonicCase {
    const char* id;
    const char* phase;  // the pure phase whose activity is given
    double activity;
    std::int32_t info;
};

const IonicCase kIonicCases[] = {
    {"cation_end_member_above_one", "A(s)", 0.55, 701},
    {"cation_end_member_below_one", "A(s)", 0.52, 0},
    {"neutral_end_member_above_one", "B(s)", 0.33, 701},
    {"neutral_end_member_below_one", "B(s)", 0.30, 0},
};

class OversaturatingIonicLiquid : public ::testing::TestWithParam<IonicCase> {};

TEST_P(OversaturatingIonicLiquid, FailsWith701OrCalculatesAnEquilibrium)
{
    const IonicCase& c = GetParam();
    constexpr double t = 1200.0;
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("ionic_liquid_compounds.dat"), 0);
    std::int32_t gas = testing::phase_index("GAS");
    std::int32_t info = 0;
    TQCSP(&gas, "ELIMINATED", 10, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(testing::set_condition("T", 0, 0, t), 0);
    ASSERT_EQ(testing::set_condition("P", 0, 0, 1.0), 0);
    const bool a_open = std::string(c.phase) == "A(s)";
    ASSERT_EQ(testing::set_condition("IA", 0, a_open ? 2 : 1, 1.0), 0);
    const std::int32_t p = testing::phase_index(c.phase);
    ASSERT_EQ(testing::set_condition("AC", p, 1, c.activity), 0);
    ASSERT_EQ(testing::calculate(), c.info);
    if (c.info != 0) return;
    EXPECT_NEAR(testing::result("AC", p, 1), c.activity, 1e-9 * c.activity);
    const std::vector<CertifiedConstituent> system = {
        {"IONIC_LIQ", "A+1:B-2", {2, 1}, -330000.0 - 10.0 * t}, {"IONIC_LIQ", "A+1:Va", {1, 0}, 2100.0 - 6.95 * t},
        {"IONIC_LIQ", "B", {0, 1}, 17500.0 - 24.2 * t},         {"A(s)", "A(s)", {1, 0}, 0.0},
        {"B(s)", "B(s)", {0, 1}, 0.0},                          {"A2B(s)", "A2B(s)", {2, 1}, -370000.0 + 25.0 * t},
        {"AB(s)", "AB(s)", {1, 1}, -215000.0 + 20.0 * t},       {"A2B3(s)", "A2B3(s)", {2, 3}, -460000.0 + 40.0 * t},
    };
    // The open component's amount is what the equilibrium took up.
    const std::vector<double> incoming =
        a_open ? std::vector<double>{testing::result("A", 0, 1), 1.0} : std::vector<double>{1.0, testing::result("A", 0, 2)};
    testing::expect_certificate(system, incoming, t);
}

INSTANTIATE_TEST_SUITE_P(Cases, OversaturatingIonicLiquid, ::testing::ValuesIn(kIonicCases),
                         [](const auto& info) { return std::string(info.param.id); });

std::int32_t calculate_with_ab_at_half(double a, double b)
{
    testing::start_clean();
    EXPECT_EQ(testing::read_ascii("oversaturating_conditions.dat"), 0);
    EXPECT_EQ(testing::set_condition("T", 0, 0, kT), 0);
    EXPECT_EQ(testing::set_condition("P", 0, 0, 1.0), 0);
    EXPECT_EQ(testing::set_condition("IA", 0, 1, a), 0);
    EXPECT_EQ(testing::set_condition("IA", 0, 2, b), 0);
    const std::int32_t p = testing::phase_index("AB(s)");
    EXPECT_EQ(testing::set_condition("AC", p, 1, 0.5), 0);
    return testing::calculate();
}

// AB(s) at activity 0.5 with A and B in its own proportion: nothing is left for the free row to
// hold, and the phase that the potentials ask for enters with no amount, again and again. The call
// ends as it did after spending every outer iteration, with 702, but at the first repetition.
TEST(CompoundInItsOwnProportion, FailsWith702)
{
    EXPECT_EQ(calculate_with_ab_at_half(1.0, 1.0), 702);
    EXPECT_EQ(calculate_with_ab_at_half(2.5, 2.5), 702);
}

// One mole of A beyond the proportion: the gas holds it. By hand, x(A2) = x(A)^2 (2 G(A(g)) =
// G(A2(g))), x(B) = exp((mu(AB) - mu(A) - G(B(g)))/RT) with mu(AB) = G(AB(s)) + RT ln 0.5, and the
// fractions add up to 1.
TEST(CompoundInItsOwnProportion, OneMoleBeyondItStaysInTheGas)
{
    ASSERT_EQ(calculate_with_ab_at_half(2.0, 1.0), 0);
    const double rt = testing::kCertificateR * kT;
    const double mu_ab = -30000.0 + 5.0 * kT + rt * std::log(0.5);
    const auto excess = [&](double xa) {
        const double mu_a = -5000.0 + rt * std::log(xa);
        return xa + xa * xa + std::exp((mu_ab - mu_a - 50000.0) / rt) - 1.0;
    };
    double lo = 0.5;
    double hi = 0.7;
    for (int i = 0; i < 200; ++i) (excess(0.5 * (lo + hi)) > 0.0 ? hi : lo) = 0.5 * (lo + hi);
    const double mu_a = -5000.0 + rt * std::log(0.5 * (lo + hi));
    EXPECT_NEAR(testing::result("MU", 0, 1), mu_a, 1e-6 * rt);
    EXPECT_NEAR(testing::result("MU", 0, 2), mu_ab - mu_a, 1e-6 * rt);
    testing::expect_certificate(fixture(), {testing::result("A", 0, 1), testing::result("A", 0, 2)}, kT);
}

// Graphite held at activity a in cho_gas_graphite.dat at 1200 K (RT = 9977.41 J/mol): glassy
// carbon's activity is a exp((G(graphite) - G(glassy))/RT) = a exp(-3688/9977.41) = 0.691 a, which
// passes 1 at a = 1.447 (diamond's, 0.552 a, only at 1.81). Above it glassy carbon, whose amount is
// as open as graphite's, would form without bound; it was reported absent at activity 1.38 with
// INFO 0.
TEST(PureCarbonPhases, BesideGraphiteHeldAtItsActivity)
{
    const std::vector<CertifiedConstituent> system = {
        {"GAS", "CO", {1, 0, 1}, -110530.0, -197.66},       {"GAS", "CO2", {1, 0, 2}, -393520.0, -213.79},
        {"GAS", "H2", {0, 2, 0}, 0.0, -130.68},             {"GAS", "H2O", {0, 2, 1}, -241826.0, -188.84},
        {"GAS", "CH4", {1, 4, 0}, -74870.0, -186.25},       {"GAS", "O2", {0, 0, 2}, 0.0, -205.15},
        {"C(diamond)", "C(diamond)", {1, 0, 0}, 1895.0, -2.38}, {"C(glassy)", "C(glassy)", {1, 0, 0}, 4000.0, -6.0},
    };
    const double t = 1200.0;
    const struct {
        double activity;
        std::int32_t info;
    } cases[] = {{2.0, 701}, {1.5, 701}, {1.4, 0}, {0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity);
        testing::start_clean();
        ASSERT_EQ(testing::read_ascii("cho_gas_graphite.dat"), 0);
        ASSERT_EQ(testing::set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(testing::set_condition("IA", 0, 2, 1.0), 0);
        ASSERT_EQ(testing::set_condition("IA", 0, 3, 0.5), 0);
        const std::int32_t graphite = testing::phase_index("C(graphite)");
        ASSERT_EQ(testing::set_condition("AC", graphite, 1, c.activity), 0);
        ASSERT_EQ(testing::calculate(), c.info);
        if (c.info != 0) continue;
        const double glassy = c.activity * std::exp((-5.74 * t - (4000.0 - 6.0 * t)) / (testing::kCertificateR * t));
        EXPECT_NEAR(testing::result("AC", testing::phase_index("C(glassy)"), 1), glassy, 1e-7 * glassy);
        // Carbon is open: its amount is what the gas took up; H and O are balanced.
        testing::expect_certificate(system, {testing::result("A", 0, 1), 1.0, 0.5}, t);
    }
}

// A2(g) held at activity 0.08 in pair_liquid_binary.dat at 1600 K fixes the potential of A, and
// with it the whole gas of A(g) (G 30000) and A2(g) (G 20000): A(g) stands at
// sqrt(0.08) exp(-20000/RT) = 0.0629, and the gas at (0.0629 + 0.08) / P. At 0.01 bar that is 14.3:
// the gas, whose A is open, would form without bound. It was reported absent at activity 14.3
// with INFO 0; at 1 bar it stands absent at 0.143.
TEST(GasOfTheConditionedComponent, FormsWithoutBoundAboveItsPressure)
{
    const double t = 1600.0;
    const double rt = testing::kCertificateR * t;
    const double a_monomer = std::sqrt(0.08) * std::exp(-20000.0 / rt);
    for (const double pressure : {0.01, 1.0}) {
        SCOPED_TRACE(pressure);
        testing::start_clean();
        ASSERT_EQ(testing::read_ascii("pair_liquid_binary.dat"), 0);
        ASSERT_EQ(testing::set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(testing::set_condition("P", 0, 0, pressure), 0);
        ASSERT_EQ(testing::set_condition("IA", 0, 2, 1.3), 0);
        const std::int32_t gas = testing::phase_index("GAS");
        ASSERT_EQ(testing::set_condition("AC", gas, 2, 0.08), 0);
        const double gas_activity = (a_monomer + 0.08) / pressure;
        if (gas_activity > 1.0) {
            EXPECT_EQ(testing::calculate(), 701);
            continue;
        }
        ASSERT_EQ(testing::calculate(), 0);
        EXPECT_NEAR(testing::result("AC", gas, 1), a_monomer, 1e-9 * a_monomer);
        EXPECT_NEAR(testing::result("AC", gas, 0), gas_activity, 1e-9 * gas_activity);
        EXPECT_EQ(testing::result("A", gas, 0), 0.0);
    }
}

}  // namespace
}  // namespace qv
