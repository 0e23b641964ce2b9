// Quadruplet liquids: the Gibbs energy of the copper oxysulfide melt against values worked out
// independently from the model equations, and terms whose outcome must not depend on what was
// evaluated before.
#include "models/quadruplet_liquid.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "models/excess_model_work.hpp"
#include "support/quadruplet_melt.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// The amounts of the melt's nine quadruplets, in constituent order: the pairs Cu2O, Cu2S, CuO,
// CuS (Cu+/O, Cu+/S, Cu+2/O, Cu+2/S), then Cu+Cu+/O S, Cu+Cu+2/O, Cu+Cu+2/S, Cu+2Cu+2/O S and
// the reciprocal Cu+Cu+2/O S.
const std::vector<double> kMixed = {0.3, 0.1, 0.2, 0.05, 0.07, 0.04, 0.06, 0.03, 0.02};
const std::vector<double> kSulfideRich = {0.02, 0.5, 0.01, 0.3, 0.05, 0.002, 0.08, 0.03, 0.01};

struct GibbsCase {
    const char* id;
    bool subq;
    std::vector<double> amounts;
    double expected;  // G / RT at 1500 K
};

void PrintTo(const GibbsCase& c, std::ostream* os) { *os << c.id; }

// Expected values from a script of our own, written from the model equations in integral form
// (N = sum n_j, x_j = n_j / N):
//   G/RT = sum_j n_j g_j + sum_i n_i ln y_i + sum_j n_j ln x_j + configurational pair terms + N G_ex
// with y_i the site fractions (ion i counted 1/Z per position), P_i the coordination-equivalent
// fractions (1/2 per position) and Q_k the pair fractions (1/4 per position). " SUBG" (zeta 2.4):
//   sum_j n_j ln(c_j / c'_j) - (1/zeta) sum_j n_j ln(c_j^2 / c'_j)
//   + (1 - 2/zeta) sum_i 2N P_i ln P_i - (1 - 1/zeta) sum_k 4N Q_k ln Q_k,
// c_j = 2 per sublattice whose two members differ, c'_j = 4 per change of pair along the four
// positions. " SUBQ": -sum_j n_j ln c_j + 1/2 sum_i 2N P_i ln P_i - 3/4 sum_k 4N Q_k ln Q_k plus
// the ideal mixing of the pairs over their weights a_k = 4N Q_k / zeta_k, sum_k a_k ln(a_k A /
// (W_cation W_anion)), W the weights holding an ion and A their sum. g_j: pair energies per
// quadruplet, G/(RT z W/2), the others coordination-weighted averages of their pairs plus the
// merged constant terms. G_ex, per mole of quadruplets at 1500 K, L_i = L/RT:
//   L2 x1/(x1+x3+x6) M6 + L4 x2/(x1+x2+x5) M5 + L5 x1/(x1+x3+x6) P_S M6
//   + L6 Q3/(Q3+Q4) Q3 Q4/P_Cu+2 + L7 Q3^2 Q4 (1 + Q3 - Q4)/3 + L8 x1 x9/2 + (YA YB - Q4) w,
// M6 = x6/2 + Z_X(6)/(4 Z_X(9)) x9, M5 = x5/2 + Z_A(5)/(4 Z_A(9)) x9, YA = Q3 + Q4,
// YB = Q2 + Q4, w = 4 (-1000 J)/(RT zeta_4). In " SUBQ" the side sums take half of the
// quadruplets that hold the common member once: x1 + x5/2, x3 + x8/2, x6 + x9/2 for the
// quadruplet 6, and x1 + x6/2, x2 + x7/2, x5 + x9/2 for 5 (x1, x3, x6 and x1, x2, x5 in " SUBG").
const GibbsCase kGibbsCases[] = {
    {"subg_mixed", false, kMixed, -12.018150761730743},
    {"subg_sulfide_rich", false, kSulfideRich, -12.983269804579809},
    {"subq_mixed", true, kMixed, -12.016394076436114},
    {"subq_sulfide_rich", true, kSulfideRich, -12.9800614009954},
};

class MeltGibbsEnergy : public ::testing::TestWithParam<GibbsCase> {};

TEST_P(MeltGibbsEnergy, MatchesTheModelEquations)
{
    const GibbsCase& c = GetParam();
    load_oxysulfide_melt(c.subq, 1500.0);
    const PhaseValues values = evaluate_phase(kMeltPhase, c.amounts);
    ASSERT_EQ(values.status, ModelStatus::ok);
    EXPECT_NEAR(values.total, c.expected, 1e-11 * std::fabs(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Melt, MeltGibbsEnergy, ::testing::ValuesIn(kGibbsCases),
                         [](const auto& info) { return std::string(info.param.id); });

// The pair-product term of Cu+2/O S, the melt's first parameter, names its further pair by the
// quadruplet's own sides; whatever sublattice an earlier evaluation left in the work record, the
// potentials agree.
TEST(MeltTerms, PairProductTermDoesNotDependOnWhatWasEvaluatedBefore)
{
    load_oxysulfide_melt(false, 1500.0);
    std::vector<std::vector<double>> potentials;
    for (int left : {1, 2, 0}) {
        excess_model_work.first_sublattice = 3 - left;
        excess_model_work.second_sublattice = left;
        potentials.push_back(evaluate_phase(kMeltPhase, kMixed).mu);
    }
    for (std::size_t j = 0; j < kMixed.size(); ++j) {
        EXPECT_EQ(potentials[0][j], potentials[1][j]) << j;
        EXPECT_EQ(potentials[0][j], potentials[2][j]) << j;
    }
    EXPECT_NEAR(evaluate_phase(kMeltPhase, kMixed).total, -12.018150761730743, 1e-11 * 12.0);
}

// Quadruplets that hold one fraction share its logarithm (the search below the plane starts the
// melt from its uniform composition and its corners): G and the potentials there are the limit
// of those at fractions pulled apart by a few 1e-9, where each logarithm is taken on its own.
TEST(MeltTerms, RepeatedFractionsGiveTheLimitOfDistinctOnes)
{
    const std::vector<double> cases[] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1},
        {0.98, 0.0025, 0.0025, 0.0025, 0.0025, 0.0025, 0.0025, 0.0025, 0.0025},
        {0.0025, 0.0025, 0.0025, 0.0025, 0.98, 0.0025, 0.0025, 0.0025, 0.0025},
        {0.1, 0.1, 0.2, 0.2, 0.1, 0.1, 0.05, 0.05, 0.1},
    };
    for (const bool subq : {false, true}) {
        load_oxysulfide_melt(subq, 1500.0);
        for (const std::vector<double>& amounts : cases) {
            const PhaseValues shared = evaluate_phase(kMeltPhase, amounts);
            std::vector<double> apart = amounts;
            for (std::size_t j = 0; j < apart.size(); ++j) apart[j] *= 1.0 + 3e-9 * static_cast<double>(j + 1);
            const PhaseValues distinct = evaluate_phase(kMeltPhase, apart);
            ASSERT_EQ(shared.status, ModelStatus::ok);
            ASSERT_EQ(distinct.status, ModelStatus::ok);
            EXPECT_NEAR(shared.total, distinct.total, 1e-7 * std::fabs(distinct.total)) << subq << " " << amounts[0];
            for (std::size_t j = 0; j < amounts.size(); ++j) {
                EXPECT_NEAR(shared.mu[j], distinct.mu[j], 1e-7 * (1.0 + std::fabs(distinct.mu[j])))
                    << subq << " " << amounts[0] << " " << j;
            }
        }
    }
}

// What a quadruplet phase finds of its constituents when its energies are prepared (the pairs its
// terms name, its end-member corrections, its formed quadruplets) stays its own: the melt beside
// a copy of itself, both prepared, has the values worked out for the melt alone.
TEST(MeltTerms, MeltBesideItsCopyKeepsItsValuesOnceBothArePrepared)
{
    read_at(data_file("oxysulfide_melt_raised_copy.dat"), 1500.0);
    ASSERT_EQ(compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count), ModelStatus::ok);
    ASSERT_TRUE(phase_attributes.quadruplet_phase[kMeltPhase + 1]);
    const std::pair<std::vector<double>, double> cases[] = {{kMixed, -12.018150761730743}, {kSulfideRich, -12.983269804579809}};
    for (const auto& [amounts, expected] : cases) {
        const PhaseValues values = evaluate_phase(kMeltPhase, amounts);
        ASSERT_EQ(values.status, ModelStatus::ok);
        EXPECT_NEAR(values.total, expected, 1e-11 * std::fabs(expected));
    }
}

// A quadruplet's standard energy in the model's form: Cu+Cu+/O S averages its pairs' energies
// per quadruplet over its coordination numbers and takes half of the constant term of 9000 J.
TEST(MeltTerms, BinaryQuadrupletEnergyAveragesItsPairsAndTakesHalfTheConstantTerm)
{
    load_oxysulfide_melt(false, 1500.0);
    const double rt = kGasConstant * 1500.0;
    const int f = phase_table.first_constituent[kMeltPhase];
    // Pairs per quadruplet: G / (RT z W / 2) with z = 2.4, W = 2.
    const double cu2o = (-105000.0 - 192.0 * 1500.0) / rt / 2.4;
    const double cu2s = (-120000.0 - 202.0 * 1500.0) / rt / 2.4;
    EXPECT_NEAR(equilibrium_results.standard_potential[f], cu2o, 1e-12);
    // Anions mixing: both pairs have Z_X = Z_Y = 4.8 and so has the quadruplet.
    EXPECT_NEAR(equilibrium_results.standard_potential[f + 4], 0.5 * (cu2o + cu2s) + 0.5 * 9000.0 / rt, 1e-12);
}

// A term whose side is raised to the power 0 tends to its value without that side as the side's
// last quadruplet leaves: G and the other potentials at the side's zero are their limits from
// inside (the quadruplet's own x ln x aside, below 1e-25 of RT at 1e-28). Cu+Cu+2/O2 over CuO
// at 2325 K (the state a fresh sweep held with CuO at exactly 0; 9.5e-6 RT per phase stood
// between the zero and 1e-300), Cu+/O S over Cu2O, and the same in " SUBQ", whose side sums take
// half of the quadruplets with the common member once (Cu+2/O S and Cu+Cu+2/O are 0 there too).
struct LeavingSide {
    const char* id;
    bool subq;
    double t;
    std::vector<double> amounts;  // the leaving quadruplet at 0
    int leaving;                  // its place in the amounts
};

void PrintTo(const LeavingSide& c, std::ostream* os) { *os << c.id; }

const LeavingSide kLeavingSides[] = {
    {"cuo_beside_its_mixed_oxide", false, 2325.0,
     {2.570203e-07, 3.903530e-01, 0.0, 4.150196e-03, 4.932530e-04, 7.906240e-07, 8.049948e-02, 8.602800e-05, 4.319873e-04}, 2},
    {"cu2o_beside_cu_oxysulfide", false, 1500.0, {0.0, 0.1, 0.2, 0.05, 0.07, 0.04, 0.06, 0.03, 0.02}, 0},
    {"cuo_in_subq", true, 1500.0, {0.3, 0.1, 0.0, 0.05, 0.07, 0.04, 0.06, 0.0, 0.02}, 2},
    {"cu2o_in_subq", true, 2325.0, {0.0, 0.1, 0.2, 0.05, 0.07, 0.0, 0.06, 0.03, 0.02}, 0},
};

class LeavingSideTest : public ::testing::TestWithParam<LeavingSide> {};

TEST_P(LeavingSideTest, GibbsEnergyAndPotentialsAreTheLimitFromInside)
{
    const LeavingSide& c = GetParam();
    load_oxysulfide_melt(c.subq, c.t);
    const PhaseValues at_zero = evaluate_phase(kMeltPhase, c.amounts);
    ASSERT_EQ(at_zero.status, ModelStatus::ok);
    for (const double trace : {1e-28, 1e-60, 1e-200}) {
        std::vector<double> inside = c.amounts;
        inside[c.leaving] = trace;
        const PhaseValues near = evaluate_phase(kMeltPhase, inside);
        ASSERT_EQ(near.status, ModelStatus::ok);
        EXPECT_NEAR(near.total, at_zero.total, 1e-25) << trace;
        for (std::size_t j = 0; j < inside.size(); ++j) {
            if (static_cast<int>(j) == c.leaving) continue;
            EXPECT_NEAR(near.mu[j], at_zero.mu[j], 1e-12 * (1.0 + std::fabs(at_zero.mu[j]))) << trace << " " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Melt, LeavingSideTest, ::testing::ValuesIn(kLeavingSides),
                         [](const auto& info) { return std::string(info.param.id); });

// three_cation_quadruplets.dat at 1400 K, (A+, B+, C+2)(X-, Y-2): the terms that group the
// third cation, each alone (its G less that of the phase without terms), against the model
// equations worked out by a script of our own. Per mole of quadruplets, with x the quadruplet
// and Q the pair fractions:
//   A,C/X, B/X left alone by the "M" text: L x_AX x_CX / S^2 * Q_BX / (Q_AX + Q_CX + Q_BX) * M,
//     S = x_AX + x_CX + x_BX + x_AC/X;
//   B,C/Y, A/Y with B/Y by its code: L Q'/(Q' + Q_CY) * (Q_AY / Q')^2 * M, Q' = Q_BY + Q_AY;
//   A,B/X, C/X with A/X by "T1": L (x_AX + x_CX + x_AC/X) / S * (Q_CX / (Q_AX + Q_CX))^2 * M,
//     S = x_AX + x_CX + x_AC/X + x_BX + x_AB/X + x_BC/X;
// M = x_K / 2 + Z(K) / (4 Z(R)) x_R over the reciprocal quadruplet R with K's mixing members,
// at the position of the common anion.
TEST(ThreeCationTerms, GroupedThirdCationsMatchTheModelEquations)
{
    read_at(data_file("three_cation_quadruplets.dat"), 1400.0);
    ASSERT_EQ(compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count), ModelStatus::ok);
    const std::vector<double> n = {0.02,  0.111, 0.072, 0.033, 0.124, 0.085, 0.046, 0.007, 0.098,
                                   0.059, 0.02,  0.111, 0.072, 0.033, 0.124, 0.085, 0.046, 0.007};
    auto& value = excess_parameter_values.value;
    const int first = excess_parameter_data.first_parameter[2];
    const int last = excess_parameter_data.last_parameter[2];
    std::vector<double> values;
    for (int q = first; q <= last; ++q) values.push_back(value[q]);
    const auto alone = [&](int only) {
        for (int q = first; q <= last; ++q) value[q] = q == only ? values[q - first] : 0.0;
        return evaluate_phase(2, n).total;
    };
    const double without = alone(0);
    const double expected[] = {-0.00025425653305855743, -0.0016666087595199588, 0.0025012096458413746};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(alone(first + i) - without, expected[i], 1e-13) << "parameter " << i + 1;
}

// The A,B/X term of the same melt (C/X grouped with A by "T1") raises its B side, BX alone, to
// the power 0: where BX leaves, G and the other potentials are the limits from inside and the
// term stays on (its share of G stays). Two compositions: the sides' sum S well above the
// floor, and every X quadruplet but BX near 1e-8 beside the reciprocal quadruplets, where S lies
// below the floor and the term keeps them in M.
TEST(ThreeCationTerms, GroupedTermIsTheLimitWhereItsZeroSideEmpties)
{
    constexpr int kBx = 2;
    std::vector<double> interior = {0.02,  0.111, 0.0,   0.033, 0.124, 0.085, 0.046, 0.007, 0.098,
                                    0.059, 0.02,  0.111, 0.072, 0.033, 0.124, 0.085, 0.046, 0.007};
    std::vector<double> scarce_x = interior;
    for (int j : {0, 4, 6, 7, 8, 9, 10}) scarce_x[j] = 1e-8;
    for (const std::vector<double>& n : {interior, scarce_x}) {
        read_at(data_file("three_cation_quadruplets.dat"), 1400.0);
        ASSERT_EQ(compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count), ModelStatus::ok);
        const PhaseValues at_zero = evaluate_phase(2, n);
        ASSERT_EQ(at_zero.status, ModelStatus::ok);
        for (const double trace : {1e-28, 1e-60, 1e-200}) {
            std::vector<double> inside = n;
            inside[kBx] = trace;
            const PhaseValues near = evaluate_phase(2, inside);
            ASSERT_EQ(near.status, ModelStatus::ok);
            EXPECT_NEAR(near.total, at_zero.total, 1e-25) << trace;
            for (std::size_t j = 0; j < n.size(); ++j) {
                if (static_cast<int>(j) == kBx) continue;
                EXPECT_NEAR(near.mu[j], at_zero.mu[j], 1e-12 * (1.0 + std::fabs(at_zero.mu[j]))) << trace << " " << j;
            }
        }
        // The term's share: G without it lies apart by more than round-off.
        auto& value = excess_parameter_values.value;
        const int first = excess_parameter_data.first_parameter[2];
        const double kept = value[first + 2];
        value[first + 2] = 0.0;
        const double without = evaluate_phase(2, n).total;
        value[first + 2] = kept;
        EXPECT_GT(std::fabs(at_zero.total - without), 1e-9);
    }
}

}  // namespace
}  // namespace qv
