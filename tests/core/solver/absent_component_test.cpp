// A component with incoming amount exactly 0, fresh or continued: every constituent that holds it
// ends at exactly 0, and no pure phase of it is reported above activity 1. The salt melt with no
// Na and equal Al and Cl lies on AlCl(g)'s own composition; the minimiser settles it as the gas
// with a trace of AlCl3(g) beside a little Al melt. It once took the state from a neighbour with a
// trace of Na added, whose Na constituents (about 2e-10 mol of NaCl(g) and Na(g)) it used to keep.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

// A fresh calculation (seed_dt 0), or one continued from a calculation at T + seed_dt.
void calculate_from(const FileState& s, double seed_dt)
{
    load_state(s);
    if (seed_dt != 0.0) {
        ASSERT_EQ(set_condition("T", 0, 0, s.t + seed_dt), 0);
        ASSERT_EQ(calculate(), 0);
        ASSERT_EQ(set_condition("T", 0, 0, s.t), 0);
    }
    ASSERT_EQ(calculate(seed_dt != 0.0), 0);
}

struct AbsentCase {
    const char* label;
    double t;
    double p;
    double seed_dt;  // 0: fresh; else TQCE at T + seed_dt, then TQCEN at T
};

const AbsentCase kAbsentCases[] = {
    {"fresh_1350_k", 1350.0, 2.0, 0.0},
    {"fresh_1403_k", 1403.0, 2.0, 0.0},
    {"fresh_1500_k", 1500.0, 2.0, 0.0},
    {"fresh_1450_k_5_bar", 1450.0, 5.0, 0.0},
    {"fresh_1550_k_half_bar", 1550.0, 0.5, 0.0},
    {"from_above_1350_k", 1350.0, 2.0, 150.0},
    {"from_above_1403_k", 1403.0, 2.0, 150.0},
    {"from_above_1450_k", 1450.0, 2.0, 150.0},
    {"from_above_1403_k_6_bar", 1403.0, 6.0, 150.0},
    {"from_below_1500_k", 1500.0, 2.0, -150.0},
};

class AbsentComponentTest : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentComponentTest, ConstituentsOfTheAbsentComponentHoldExactlyZero)
{
    const AbsentCase& c = GetParam();
    const FileState s{c.label, "salt_metal_quadruplets.dat", c.t, c.p, {0.0, 1.0, 1.0}};
    ASSERT_NO_FATAL_FAILURE(calculate_from(s, c.seed_dt));
    const auto components = static_cast<std::size_t>(component_count());
    std::vector<double> held(components, 0.0);
    for (std::int32_t p = 1; p <= phase_count(); ++p) {
        for (std::int32_t k = 1; k <= constituent_count(p); ++k) {
            const std::vector<double> st = constituent_stoichiometry(p, k, components);
            const double n = result("A", p, k);
            if (st[0] != 0.0) {
                EXPECT_EQ(n, 0.0) << "phase " << p << " constituent " << k;
            }
            for (std::size_t m = 0; m < components; ++m) held[m] += n * st[m];
        }
    }
    EXPECT_EQ(held[0], 0.0);
    EXPECT_NEAR(held[1], 1.0, 1e-13);
    EXPECT_NEAR(held[2], 1.0, 1e-13);
    expect_general_certificate(s.amounts, s.t);
}

INSTANTIATE_TEST_SUITE_P(SaltMelt, AbsentComponentTest, ::testing::ValuesIn(kAbsentCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The same face settled by the minimiser itself. AlCl(g) alone holds the amounts, but a trace of
// 3 AlCl(g) = AlCl3(g) + 2 Al(melt) always lowers G (its RT ln x term): the gas holds x of AlCl3(g)
// beside 2x of an almost pure Al melt, where x solves
//   ln(y3 P) - 3 ln(y1 P) = -(G AlCl3(g) + 2 G Al(melt) - 3 G AlCl(g)) / RT,
// y3 = x / (1 - 2x), y1 = (1 - 3x) / (1 - 2x), from the data-file's G = a + b T, the melt's Al at
// activity 1: its chloride quadruplets move x by 1.7e-3 of itself at 1350 K, less higher up.
// From 1800 K the calculation used to end as AlCl(g) alone, the trace and the melt at 0.
double closed_form_trichloride(double t, double p)
{
    const double rt = kCertificateR * t;
    const double dg = (-600000.0 - 300.0 * t) + 2.0 * (-40.0 * t) - 3.0 * (-51000.0 - 260.0 * t);
    double lo = 1e-300;
    double hi = 0.3;
    for (int i = 0; i < 400; ++i) {
        const double x = std::sqrt(lo * hi);
        const double y3 = x / (1.0 - 2.0 * x);
        const double y1 = (1.0 - 3.0 * x) / (1.0 - 2.0 * x);
        (std::log(y3 * p) - 3.0 * std::log(y1 * p) + dg / rt > 0.0 ? hi : lo) = x;
    }
    return std::sqrt(lo * hi);
}

const AbsentCase kTraceCases[] = {
    {"fresh_1350_k", 1350.0, 2.0, 0.0},
    {"fresh_1500_k", 1500.0, 2.0, 0.0},
    {"fresh_1800_k", 1800.0, 2.0, 0.0},
    {"fresh_2200_k", 2200.0, 2.0, 0.0},
    {"fresh_1900_k_20_bar", 1900.0, 20.0, 0.0},
    {"fresh_2000_k_tenth_bar", 2000.0, 0.1, 0.0},
    {"from_1500_k_at_1800_k", 1800.0, 2.0, -300.0},
    {"from_2200_k_at_2000_k", 2000.0, 6.0, 200.0},
};

class AbsentSodiumTraceTest : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(AbsentSodiumTraceTest, GasHoldsTheTrichlorideOfTheClosedForm)
{
    const AbsentCase& c = GetParam();
    const FileState s{c.label, "salt_metal_quadruplets.dat", c.t, c.p, {0.0, 1.0, 1.0}};
    ASSERT_NO_FATAL_FAILURE(calculate_from(s, c.seed_dt));
    const double x = closed_form_trichloride(c.t, c.p);
    const std::int32_t gas = phase_index("GAS");
    EXPECT_NEAR(result("A", gas, constituent_index(gas, "AlCl3(g)")), x, 3e-3 * x);
    EXPECT_GT(result("A", phase_index("SALT")), 0.0);
    EXPECT_EQ(result("A", phase_index("Al(s)")), 0.0);
    expect_general_certificate(s.amounts, s.t);
    expect_no_phase_below(s, component_potentials(static_cast<int>(s.amounts.size())));
}

INSTANTIATE_TEST_SUITE_P(SaltMelt, AbsentSodiumTraceTest, ::testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Pure NaCl on the salt join (no Al): the Al potential, the limit as Al comes in, was the
// neighbour's with a hair of Al, taken with the state's Na and Cl potentials, which on NaCl's own
// composition only traces fix; NaAlCl4(s) came out at activity up to 1 + 3.4e-5 (820 K, 0.1 bar).
// The first Al phase to form is NaAlCl4(s) at activity 1, so AlCl3(s) = NaAlCl4(s) - NaCl(s)
// stands at exp(-(G NaCl + G AlCl3 - G NaAlCl4) / RT), from the data-file's G = a + b T.
struct JoinCase {
    double t;
    double p;
    double seed_dt;
};

class AbsentAluminiumTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(AbsentAluminiumTest, NaAlCl4FormsFirstAtActivityOne)
{
    const JoinCase& c = GetParam();
    const FileState s{"join", "salt_join_quadruplets.dat", c.t, c.p, {1.0, 0.0, 1.0}};
    ASSERT_NO_FATAL_FAILURE(calculate_from(s, c.seed_dt));
    const double rt = kCertificateR * c.t;
    const double g_nacl = -411000.0 + 80.0 * c.t;
    const double g_alcl3 = -760000.0 + 150.0 * c.t;
    const double g_naalcl4 = -1200000.0 + 240.0 * c.t;
    EXPECT_NEAR(result("G"), g_nacl, 1e-6);
    EXPECT_EQ(result("A", phase_index("NaCl(s)")), 1.0);
    EXPECT_NEAR(result("AC", phase_index("NaAlCl4(s)")), 1.0, 1e-9);
    EXPECT_NEAR(result("AC", phase_index("AlCl3(s)")), std::exp((g_naalcl4 - g_nacl - g_alcl3) / rt), 1e-9);
    expect_general_certificate(s.amounts, s.t);
}

const JoinCase kJoinCases[] = {{700.0, 1.0, 0.0}, {780.0, 0.1, 0.0},   {800.0, 0.1, 0.0},   {820.0, 0.1, 0.0},
                               {820.0, 1.0, 0.0}, {820.0, 0.1, 150.0}, {800.0, 0.1, -150.0}};

INSTANTIATE_TEST_SUITE_P(SaltJoin, AbsentAluminiumTest, ::testing::ValuesIn(kJoinCases));

// Fe at 0 beside NiO: the state comes from a neighbour with a trace of Fe, whose spinel of some
// 6e-10 mol is mostly Fe end members. Clearing those left the spinel as a trace of Ni+2:Va alone,
// 120 kJ off the plane; where the absent component's traces are more than a hair of a phase they
// stay as solved, and the state is certified.
TEST(AbsentIron, ATracePhaseMadeOfTheAbsentComponentIsNotTornApart)
{
    const FileState s{"spinel", "sublattices.dat", 1735.035757522037, 0.0036752268230299885, {0.0, 3.0, 3.0}};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    expect_general_certificate(s.amounts, s.t);
    EXPECT_NEAR(result("A", phase_index("NiO")), 3.0, 1e-8);
}

}  // namespace
}  // namespace qv::testing
