// A melt listed twice, the second time with each end member raised: the copy is the first
// melt's model with every standard potential higher, so at every composition it lies above the
// first, and the search below the plane leaves it out once the first melt's starts found nothing
// near the plane; its driving force starts from the present melt's composition. The equilibrium
// is that of the melt listed once, and the copy's activity that of continuations. Copies that are
// not so (an end member lowered, another excess term) are searched as before, and every
// equilibrium passes the certificate.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/solution_gibbs_energy.hpp"
#include "solver/solver_snapshot.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::load_state;
using testing::result;

constexpr std::int32_t kMelt = 2;  // after the gas; the copy is phase 3

struct CopyCase {
    const char* label;
    double t;
    std::vector<double> amounts;  // Cu, O, S
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.label; }

const CopyCase kConditions[] = {
    {"melt_gas_and_copper", 1500.0, {1.0, 0.5, 0.2}},
    {"cuo_cus_join", 1400.0, {2.0, 1.0, 1.0}},
    {"cu2s_face", 1500.0, {2.0, 0.0, 1.0}},
};

testing::FileState state_of(const CopyCase& c, const char* file) { return {c.label, file, c.t, 1.0, c.amounts}; }

struct Outcome {
    double g = 0.0;
    std::vector<double> mu;
    std::vector<double> amount;  // of the gas, the melt and the solids
    std::uint64_t evaluations = 0;
    std::uint64_t search_evaluations = 0;  // of the search below the plane
};

// The cold equilibrium of `file`, certified; the amounts skip the copy (phase 3) when there is one.
Outcome solve(const testing::FileState& s, bool with_copy)
{
    load_state(s);
    Outcome out;
    const std::uint64_t first = solution_evaluations;
    EXPECT_EQ(calculate(), 0) << s.file;
    out.evaluations = solution_evaluations - first;
    out.search_evaluations = snapshot_work.search_evaluations;
    testing::expect_general_certificate(s.amounts, s.t);
    out.g = result("G");
    out.mu = testing::component_potentials(static_cast<int>(s.amounts.size()));
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p) {
        if (with_copy && p == kMelt + 1) continue;
        out.amount.push_back(result("A", p, 0));
    }
    return out;
}

// The constituent fractions of phase p as reported.
std::vector<double> fractions_of(std::int32_t p)
{
    std::vector<double> x;
    for (std::int32_t j = 1; j <= testing::constituent_count(p); ++j) x.push_back(result("XC", p, j));
    return x;
}

// The partial Gibbs energies of phase p's constituents as reported.
std::vector<double> potentials_of(std::int32_t p)
{
    std::vector<double> g;
    for (std::int32_t j = 1; j <= testing::constituent_count(p); ++j) g.push_back(result("GM", p, j));
    return g;
}

class RaisedCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(RaisedCopy, IsLeftOutOfTheSearchAndChangesNothing)
{
    const CopyCase& c = GetParam();
    const Outcome alone = solve(state_of(c, "oxysulfide_melt.dat"), false);
    const testing::FileState with = state_of(c, "oxysulfide_melt_raised_copy.dat");
    const Outcome both = solve(with, true);
    EXPECT_EQ(result("A", kMelt + 1, 0), 0.0);
    EXPECT_NEAR(both.g, alone.g, 1e-9 * std::fabs(alone.g));
    ASSERT_EQ(both.mu.size(), alone.mu.size());
    for (std::size_t k = 0; k < alone.mu.size(); ++k) EXPECT_NEAR(both.mu[k], alone.mu[k], 1e-6 * std::fabs(alone.mu[k])) << k;
    ASSERT_EQ(both.amount.size(), alone.amount.size());
    for (std::size_t p = 0; p < alone.amount.size(); ++p) EXPECT_NEAR(both.amount[p], alone.amount[p], 1e-7) << p;
    const double copy_activity = result("AC", kMelt + 1, 0);
    EXPECT_LT(copy_activity, 1.0);
    const std::vector<double> copy_fractions = fractions_of(kMelt + 1);
    const std::vector<double> copy_potentials = potentials_of(kMelt + 1);
    for (const double shift : {-40.0, 40.0}) {
        load_state(with);
        ASSERT_EQ(testing::set_condition("T", 0, 0, c.t + shift), 0);
        ASSERT_EQ(calculate(), 0) << shift;
        ASSERT_EQ(testing::set_condition("T", 0, 0, c.t), 0);
        ASSERT_EQ(calculate(true), 0) << shift;
        EXPECT_NEAR(result("AC", kMelt + 1, 0), copy_activity, 1e-7 * copy_activity) << shift;
        // The copy's composition, reached from the neighbour's rather than from the melt's (by
        // passes that are not mixed in logarithms), is the same to the passes' tolerance (they
        // agree to 1e-8); passes that end at a thousand times their tolerance leave them 1e-5
        // apart, and passes cut off at five several per cent.
        const std::vector<double> continued = fractions_of(kMelt + 1);
        ASSERT_EQ(continued.size(), copy_fractions.size());
        for (std::size_t j = 0; j < continued.size(); ++j) {
            EXPECT_NEAR(continued[j], copy_fractions[j], 1e-6 * copy_fractions[j]) << shift << " " << j;
        }
        // Its constituents' partial Gibbs energies there, which carry its driving force.
        const std::vector<double> potentials = potentials_of(kMelt + 1);
        for (std::size_t j = 0; j < potentials.size(); ++j) {
            EXPECT_NEAR(potentials[j], copy_potentials[j], 1e-6 * testing::kCertificateR * c.t) << shift << " " << j;
        }
        EXPECT_NEAR(result("G"), both.g, 1e-9 * std::fabs(both.g)) << shift;
    }
    testing::expect_no_phase_below(with, both.mu);
}

INSTANTIATE_TEST_SUITE_P(Conditions, RaisedCopy, ::testing::ValuesIn(kConditions),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.label); });

// What the copy adds to a cold equilibrium: its driving force's passes, and to the search below
// the plane the check that it is the melt raised (three evaluations: the copy and the melt at an
// interior point, the copy at the melt's own composition). Being absent, the copy is not evaluated
// again when the search puts the phases back (that took one more, and the check four). The melt's
// own search spends what it spends without the copy: the copy's passes do not fund it (when they
// did, the melt's search took 4 more beside its gas and copper, 2 more on the CuO-CuS join).
// Searching the copy as well, with passes from the ideal start, added 39 beside the gas and copper.
// The copy's passes, mixed over five passes in logarithms without limits, take 9 and 11 here (11
// and 15 mixed over three with the limits: the copy added 14 and 18).
TEST(RaisedCopy, AddsFewEvaluations)
{
    for (const CopyCase& c : kConditions) {
        const Outcome alone = solve(state_of(c, "oxysulfide_melt.dat"), false);
        const Outcome both = solve(state_of(c, "oxysulfide_melt_raised_copy.dat"), true);
        // Without oxygen the cold solve takes some 900 evaluations on the Cu2S face and the two
        // runs part ways on it (the one with the copy took 164 fewer, and 29 more once the absent
        // oxygen quadruplets carried the terms whose side is empty): there 5 % of the run more.
        const bool face = c.amounts[1] == 0.0;
        const std::uint64_t allowance = face ? 16 + alone.evaluations / 20 : 16;
        EXPECT_LE(both.evaluations, alone.evaluations + allowance) << c.label;
        EXPECT_LE(both.search_evaluations, alone.search_evaluations + 3) << c.label;
    }
}

// Copies that are not the melt raised: Cu2S lowered (the copy lies below the melt near Cu2S),
// and one excess term of the copy far more negative. Each is searched; the equilibria pass the
// certificate and no phase alone lies below their plane.
class OtherCopy : public ::testing::TestWithParam<const char*> {};

TEST_P(OtherCopy, IsSearchedAndTheEquilibriumIsCertified)
{
    for (const CopyCase& c : kConditions) {
        const testing::FileState s = state_of(c, GetParam());
        const Outcome out = solve(s, true);
        testing::expect_no_phase_below(s, out.mu);
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, OtherCopy,
                         ::testing::Values("oxysulfide_melt_lowered_member_copy.dat", "oxysulfide_melt_other_excess_copy.dat"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("lowered") != std::string::npos ? std::string("lowered_cu2s")
                                                                                                   : std::string("other_excess");
                         });

}  // namespace
}  // namespace qv
