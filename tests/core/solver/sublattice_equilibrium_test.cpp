// Equilibrium with a two-sublattice phase, checked through the exported routines alone: mass
// balance and component potentials in the basis the caller sees (amounts per formula unit, with
// the stoichiometries that TQSTPC reports).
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

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core
constexpr double kT = 1000.0;
constexpr double kRT = kR * kT;
const double kIncoming[3] = {1.0, 1.0, 0.2};  // Fe, Ni, O in mol

// G = a + b T + c T lnT of the data-file, J per mole of formula unit.
double gibbs(double a, double b, double c) { return testing::g_form(kT, a, b, c); }

void calculate_spinel_and_nio()
{
    for (std::int32_t k = 1; k <= 3; ++k) {
        const std::int32_t zero = 0;
        std::int32_t number = 0;
        std::int32_t info = 0;
        TQSETC("IA", 2, &zero, &k, &kIncoming[k - 1], &number, &info);
        ASSERT_EQ(info, 0);
    }
    const std::int32_t zero = 0;
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC("T", 1, &zero, &zero, &kT, &number, &info);
    ASSERT_EQ(info, 0);
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);
}

struct Amounts {
    std::vector<double> constituent;  // every phase constituent, phase by phase
    double component[3] = {0.0, 0.0, 0.0};  // sum of amount times TQSTPC stoichiometry
};

Amounts read_amounts()
{
    Amounts a;
    std::int32_t info = 0;
    std::int32_t phases = 0;
    TQNOP(&phases, &info);
    for (std::int32_t p = 1; p <= phases; ++p) {
        std::int32_t count = 0;
        TQNOPC(&p, &count, &info);
        for (std::int32_t c = 1; c <= count; ++c) {
            const double n = result("A", p, c);
            double stoichiometry[3] = {0.0, 0.0, 0.0};
            double mass = 0.0;
            TQSTPC(&p, &c, stoichiometry, &mass, &info);
            EXPECT_EQ(info, 0);
            a.constituent.push_back(n);
            for (int k = 0; k < 3; ++k) a.component[k] += n * stoichiometry[k];
        }
    }
    return a;
}

class SublatticeEquilibrium : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::start_clean();
        ASSERT_EQ(testing::read_ascii("sublattices.dat"), 0);
        calculate_spinel_and_nio();
    }
};

TEST_F(SublatticeEquilibrium, AmountsTimesStoichiometriesGiveTheIncomingAmounts)
{
    // SPINEL has two sublattices of one site each, two sites per formula unit: its amounts must be
    // per formula unit to match the stoichiometries, or its elements come out doubled.
    const Amounts a = read_amounts();
    for (std::int32_t k = 1; k <= 3; ++k) {
        EXPECT_NEAR(a.component[k - 1], kIncoming[k - 1], 1e-8 * 2.2) << "component " << k;
        EXPECT_NEAR(result("A", 0, k), kIncoming[k - 1], 1e-8 * 2.2) << "component " << k;
    }
    const std::int32_t spinel = phase_index("SPINEL");
    double in_spinel = 0.0;
    for (std::int32_t c = 1; c <= 6; ++c) in_spinel += result("A", spinel, c);
    EXPECT_NEAR(result("A", spinel, 0), in_spinel, 1e-12);
    // The mole fraction of a component follows the same amounts: Fe over all, 1 / 2.2.
    EXPECT_NEAR(result("X", 0, 1), 1.0 / 2.2, 1e-8);
}

TEST_F(SublatticeEquilibrium, PotentialsAgreeWithTheFormulaUnits)
{
    // NiO is stable: mu(Ni) + mu(O) = G(NiO). Every present SPINEL end member has
    // G + RT ln a = sum of its stoichiometry times the component potentials.
    const double mu_fe = result("MU", 0, 1);
    const double mu_ni = result("MU", 0, 2);
    const double mu_o = result("MU", 0, 3);
    ASSERT_GT(result("A", phase_index("NiO"), 1), 0.1);
    EXPECT_NEAR(mu_ni + mu_o, gibbs(-240000.0, 170.0, -50.0), 1e-5 * kRT);

    struct EndMember {
        double fe, ni, o, a;
    };
    const EndMember members[6] = {{1, 0, 1, -270000.0}, {1, 0, 0, 10000.0}, {1, 0, 1, -250000.0},
                                  {1, 0, 0, 12000.0},   {0, 1, 1, -240000.0}, {0, 1, 0, 8000.0}};
    const std::int32_t spinel = phase_index("SPINEL");
    for (std::int32_t c = 1; c <= 6; ++c) {
        const EndMember& m = members[c - 1];
        ASSERT_GT(result("A", spinel, c), 0.0) << c;
        const double mu = gibbs(m.a, 100.0, -20.0) + result("MU", spinel, c);
        EXPECT_NEAR(mu, m.fe * mu_fe + m.ni * mu_ni + m.o * mu_o, 1e-5 * kRT) << "end member " << c;
    }
    // The substitutional phase stays absent and could not lower G by forming.
    const std::int32_t subst = phase_index("SUBST");
    EXPECT_EQ(result("A", subst, 0), 0.0);
    EXPECT_LE(result("AC", subst, 0), 1.0 + 1e-5);
}

TEST_F(SublatticeEquilibrium, SecondCalculationGivesTheSameAmounts)
{
    const Amounts first = read_amounts();
    calculate_spinel_and_nio();
    const Amounts again = read_amounts();
    ASSERT_EQ(first.constituent.size(), again.constituent.size());
    for (std::size_t i = 0; i < first.constituent.size(); ++i) {
        EXPECT_NEAR(again.constituent[i], first.constituent[i], 1e-9) << i;
    }
}

// Conditions on a SPINEL end member are given per formula unit, as its results are reported:
// an incoming mole of Fe+2:O-2 brings one Fe and one O (it brought half of each, counted per
// site), and Fe+2:O-2 held at activity 0.03 reports 0.03 (it reported 0.0009, the activity per
// site squared), with G + RT ln 0.03 = mu(Fe) + mu(O).
class SublatticeConditions : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::start_clean();
        ASSERT_EQ(testing::read_ascii("sublattices.dat"), 0);
        ASSERT_EQ(testing::set_condition("T", 0, 0, kT), 0);
        spinel_ = phase_index("SPINEL");
    }
    std::int32_t spinel_ = 0;
};

TEST_F(SublatticeConditions, AnIncomingEndMemberCountsPerFormulaUnit)
{
    ASSERT_EQ(testing::set_condition("IA", spinel_, 1, 1.0), 0);
    ASSERT_EQ(testing::set_condition("IA", 0, 2, 0.5), 0);
    ASSERT_EQ(testing::calculate(), 0);
    const double incoming[3] = {1.0, 0.5, 1.0};
    const Amounts a = read_amounts();
    for (std::int32_t k = 1; k <= 3; ++k) {
        EXPECT_NEAR(result("IA", 0, k), incoming[k - 1], 1e-12) << "component " << k;
        EXPECT_NEAR(result("A", 0, k), incoming[k - 1], 1e-8 * 2.5) << "component " << k;
        EXPECT_NEAR(a.component[k - 1], incoming[k - 1], 1e-8 * 2.5) << "component " << k;
    }
}

TEST_F(SublatticeConditions, AnEndMemberHeldAtItsActivityReportsThatActivity)
{
    ASSERT_EQ(testing::set_condition("AC", spinel_, 1, 0.03), 0);
    ASSERT_EQ(testing::set_condition("IA", 0, 2, 0.5), 0);
    ASSERT_EQ(testing::set_condition("IA", 0, 3, 1.0), 0);
    ASSERT_EQ(testing::calculate(), 0);
    EXPECT_NEAR(result("AC", spinel_, 1), 0.03, 1e-9);
    EXPECT_NEAR(gibbs(-270000.0, 100.0, -20.0) + kRT * std::log(0.03), result("MU", 0, 1) + result("MU", 0, 3), 1e-5 * kRT);
    // The condition supplied FeO, all the Fe; Ni and the rest of O are the incoming amounts.
    const Amounts a = read_amounts();
    EXPECT_NEAR(a.component[1], 0.5, 1e-8 * 2.0);
    EXPECT_NEAR(a.component[2], 1.0 + a.component[0], 1e-8 * 2.0);
    EXPECT_NEAR(result("IA", spinel_, 1), a.component[0], 1e-8 * 2.0);
}

}  // namespace
}  // namespace qv
