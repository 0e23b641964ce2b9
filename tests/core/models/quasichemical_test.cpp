// The quasichemical pair models against values worked out independently from the model
// equations (a short script of our own, 40-digit arithmetic):
//   G_mix / RT = sum_i x_i ln x_i + (sum_i q_i x_i) [ sum_i X_ii ln(X_ii / Y_i^2)
//               + sum_i<j X_ij ln(X_ij / (2 Y_i Y_j)) + sum_i<j X_ij C_ij(Y) ],
// Y_i = q_i x_i / sum q x, the pair fractions X at X_ij^2 = 4 X_ii X_jj exp(-2 C_ij) with
// 2 X_ii + sum_j X_ij = 2 Y_i, and C_ij the pair terms 0.5 L xi_i^p xi_j^q (times the ternary
// factor) per RT.
#include "data/loaded_system.hpp"
#include "models/pair_fractions.hpp"
#include "models/quasichemical.hpp"

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "data/quasichemical_tables.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "support/datafile.hpp"
#include "support/model_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

constexpr double kTight = 1e-11;

// End members with factors q = 1, 2, 0.5 and, with `pairs`, the pair constituents (1,2), (1,3),
// (2,3) after them. Terms / RT:
//   (1,2) L = -3,  p = 1, q = 0   C_12 = -1.5 xi_1
//   (1,3) L = 1.2, p = 0, q = 1   C_13 = 0.6 xi_3
//   (2,3;1) L = 2, p = 1, q = 0, r = 2: C_23 = xi_2 Y_1^2 (the ternary factor Phi^(r-1) Y_1,
//   Phi = 1 - Y_2 - Y_3 = Y_1).
// Without designations all three share group 1, so every third species is a Kohler one.
int ternary_pair_phase(bool pairs)
{
    const int p = add_phase(" QUAS ", 3, pairs ? 3 : 0);
    const int f = loaded_system.phase_table.first_constituent[p];
    loaded_system.phase_table.last_gibbs_constituent[p] = f + 2;
    const double q[3] = {1.0, 2.0, 0.5};
    for (int k = 0; k < 3; ++k) qv::loaded_system.species_table.charge[f + k] = q[k];
    for (int j = f; j <= phase_table.last_constituent[p]; ++j) {
        qv::loaded_system.constituent_status.ordinary_constituent[j] = true;
        loaded_system.sublattice_table.sublattice_constituent_code(j, 1) = 1;
    }
    add_parameter(p, 2, {1, 2, 1, 0}, {-3.0});
    add_parameter(p, 2, {1, 3, 0, 1}, {1.2});
    add_parameter(p, 3, {2, 3, 1, 1, 0, 2}, {2.0});
    return p;
}

// The same phase with a designation of (1, 2, 3): Toop for (1,2) with species 3 on the side of
// 1, Kohler for (1,3), Muggianu for (2,3). Then C_12 = -1.5 (Y_1 + Y_3),
// C_23 = (1/2 + (Y_2 - Y_3)/2) Y_1^2.
int designated_pair_phase()
{
    const int p = ternary_pair_phase(false);
    const int f = loaded_system.phase_table.first_constituent[p];
    auto& d = loaded_system.excess_parameter_data;
    d.first_designation[p] = 1;
    d.last_designation[p] = 1;
    for (int m = 1; m <= 3; ++m) d.designation_member(1, m) = f + m - 1;
    d.designation_text(1, 1).assign("T");
    d.designation_target(1, 1) = f;
    d.designation_text(1, 2).assign("K");
    d.designation_text(1, 3).assign("M");
    return p;
}

struct PairCase {
    const char* id;
    int (*build)();
    double gibbs;  // G_mix / RT at x = (0.3, 0.45, 0.25)
};

int kohler_end_members() { return ternary_pair_phase(false); }

class EndMemberPhase : public ::testing::TestWithParam<PairCase> {
protected:
    void SetUp() override
    {
        reset_model_records();
        set_state(1000.0);
    }
};

// Below the iteration mode the pairs are solved internally; G = sum x mu.
TEST_P(EndMemberPhase, GibbsEnergyMatchesThePairEquilibrium)
{
    const int p = GetParam().build();
    const PhaseValues v = evaluate_phase(p, {0.3, 0.45, 0.25}, kEvalNoMagnetic);
    ASSERT_EQ(v.status, ModelStatus::ok);
    EXPECT_NEAR(v.total, GetParam().gibbs, kTight);
}

INSTANTIATE_TEST_SUITE_P(Interpolations, EndMemberPhase,
                         ::testing::Values(PairCase{"kohler", kohler_end_members, -1.2148694051295483},
                                           PairCase{"toop_muggianu", designated_pair_phase, -1.2660186240050254}),
                         [](const auto& info) { return std::string(info.param.id); });

// Pair fractions of the Kohler phase at x = (0.3, 0.45, 0.25): like (1,1), (2,2), (3,3), then
// (1,2), (1,3), (2,3).
const double kKohlerPairs[6] = {0.033714095272285394, 0.43600553443591992, 0.011209927865226321,
                                0.35281105287400213,  0.032590945260672361, 0.13366844429189387};

// With the pairs as constituents (the solver's modes), per mole of pairs with W the equivalent
// fractions and Yq_i = (W_i / q_i) normalised:
//   G / RT = sum_i (W_i/q_i) ln Yq_i + sum_m x_m ln x_m - 2 sum_i W_i ln W_i
//            - ln 2 sum_unlike x_m + sum_unlike x_m C_m(W);
// at x = (0.2, 0.1, 0.15, 0.25, 0.1, 0.2) this is -1.2038345195984229.
TEST(PairConstituentPhase, GibbsEnergyOfGivenPairs)
{
    reset_model_records();
    set_state(1000.0);
    const int p = ternary_pair_phase(true);
    const PhaseValues v = evaluate_phase(p, {0.2, 0.1, 0.15, 0.25, 0.1, 0.2}, kEvalIteration);
    ASSERT_EQ(v.status, ModelStatus::ok);
    EXPECT_NEAR(v.total, -1.2038345195984229, kTight);
}

// At the pair equilibrium of the end-member evaluation the pair constituents agree with it: a
// like pair i-i has the potential mu_i / q_i, an unlike pair the mean of its two like pairs.
TEST(PairConstituentPhase, EquilibriumPairsCarryTheEndMemberPotentials)
{
    reset_model_records();
    set_state(1000.0);
    const int a = ternary_pair_phase(false);
    const PhaseValues members = evaluate_phase(a, {0.3, 0.45, 0.25}, kEvalNoMagnetic);
    const int p = ternary_pair_phase(true);
    std::vector<double> n(kKohlerPairs, kKohlerPairs + 6);
    const PhaseValues pairs = evaluate_phase(p, n, kEvalIteration);
    const double q[3] = {1.0, 2.0, 0.5};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pairs.mu[k], members.mu[k] / q[k], 1e-9) << "like pair " << k + 1;
    EXPECT_NEAR(pairs.mu[3], 0.5 * (pairs.mu[0] + pairs.mu[1]), 1e-12);
    EXPECT_NEAR(pairs.mu[4], 0.5 * (pairs.mu[0] + pairs.mu[2]), 1e-12);
    EXPECT_NEAR(pairs.mu[5], 0.5 * (pairs.mu[1] + pairs.mu[2]), 1e-12);
}

// An ideal solute beside the pairs counts against the end members' amounts, not the pairs':
// like pairs 0.3 (A) and 0.2 (B), the solute 0.15 and the pair A-B 0.35 hold 0.3 + 0.175 mol of A
// and (0.2 + 0.175) / 2 mol of B (q_B = 2), so the solute's fraction is 0.15 / 0.8125.
TEST(PairConstituentPhase, SoluteFractionAmongTheEndMembers)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QUAS ", 2, 2);
    const int f = loaded_system.phase_table.first_constituent[p];
    loaded_system.phase_table.last_gibbs_constituent[p] = f + 2;
    qv::loaded_system.species_table.charge[f + 1] = 2.0;
    qv::loaded_system.constituent_status.ordinary_constituent[f + 3] = true;
    equilibrium_results.standard_potential[f + 2] = 0.3;
    const PhaseValues v = evaluate_phase(p, {0.3, 0.2, 0.15, 0.35}, kEvalIteration);
    EXPECT_NEAR(v.mu[2], 0.3 + std::log(0.15 / 0.8125), 1e-12);
}

// Binary A, B with q = (1, 2) and C_12 = -1.5 Y_1 at x = (0.4, 0.6): X_11 = 0.0390118754158876,
// X_22 = 0.5390118754158876, X_12 = 0.4219762491682248; mu_A = -1.8623144713079051,
// mu_B = -0.27965049909143423.
int binary_pair_phase(const char* model)
{
    const int p = add_phase(model, 2);
    const int f = phase_table.first_constituent[p];
    qv::loaded_system.species_table.charge[f] = 1.0;
    qv::loaded_system.species_table.charge[f + 1] = 2.0;
    add_parameter(p, 2, {1, 2, 1, 0}, {-3.0});
    return p;
}

TEST(BinaryPairPhase, PotentialsOfTheEndMembers)
{
    reset_model_records();
    set_state(1000.0);
    const int p = binary_pair_phase(" QUAS ");
    const PhaseValues v = evaluate_phase(p, {0.4, 0.6}, kEvalNoMagnetic);
    EXPECT_NEAR(v.mu[0], -1.8623144713079051, kTight);
    EXPECT_NEAR(v.mu[1], -0.27965049909143423, kTight);
}

// A " QSOL " phase without solutes is the pair model of its end members; in the solver's modes
// its pair entries hold the pair fractions (like entries first, then the unlike one).
TEST(BinaryPairPhase, QsolWithoutSolutesReportsItsPairFractions)
{
    reset_model_records();
    set_state(1000.0);
    const int p = binary_pair_phase(" QSOL ");
    const int f = phase_table.first_constituent[p];
    loaded_system.sublattice_table.sublattice_constituent_count(p, 2) = 2;
    for (int j = f; j <= f + 1; ++j) {
        loaded_system.sublattice_table.constituent_sublattice_index(j, 2) = 1;
        loaded_system.quasichemical_data.qsol_partner[j] = j;
        loaded_system.species_thermo_data.magnetic_critical_temperature[j] = 1.0;  // the " QSOL " factor
    }
    auto& entries = loaded_system.pair_fraction_data;
    entries.first_entry[p] = 1;
    entries.last_entry[p] = 3;
    const int members[3][2] = {{f, f}, {f + 1, f + 1}, {f, f + 1}};
    for (int e = 1; e <= 3; ++e) {
        entries.entry_constituent(e, 1) = members[e - 1][0];
        entries.entry_constituent(e, 2) = members[e - 1][1];
    }
    const PhaseValues v = evaluate_phase(p, {0.4, 0.6}, kEvalIteration);
    EXPECT_NEAR(v.mu[0], -1.8623144713079051, kTight);
    EXPECT_NEAR(v.mu[1], -0.27965049909143423, kTight);
    EXPECT_NEAR(pair_entry_fractions.fraction[1], 0.0390118754158876, kTight);
    EXPECT_NEAR(pair_entry_fractions.fraction[2], 0.5390118754158876, kTight);
    EXPECT_NEAR(pair_entry_fractions.fraction[3], 0.4219762491682248, kTight);
    // Below the solver's modes the entries are left as they were.
    pair_entry_fractions.fraction[3] = 7.0;
    static_cast<void>(evaluate_phase(p, {0.5, 0.5}, kEvalNoMagnetic));
    EXPECT_EQ(pair_entry_fractions.fraction[3], 7.0);
}

// The oxysulfide of the cell-slag file: CaO and FeO (q = 0.6887218755408672 after snapping), each
// the partner of a complex (CaS, FeS), and the term -3000 J xi_CaO on their pair. A complex
// weighs -1/2 in its group, so the group of complexes never holds a positive sum: in the solver's
// modes it is emptied, and CaO, FeO form the pair model of two end members alone. At 1000 K and
// x = (0.4, 0.6): mu = (-0.98992861527057952, -0.50218099651306201), pair fractions
// X_CaO-CaO = 0.15171520622480588, X_FeO-FeO = 0.35171520622480588, X_CaO-FeO =
// 0.49656958755038824.
TEST(QsolPhase, EmptiedComplexesLeaveThePairsOfTheirPartners)
{
    start_clean();
    ASSERT_EQ(read_ascii("cell_slag.dat"), 0);
    set_state(1000.0);
    const int p = 3;
    const int f = phase_table.first_constituent[p];
    const auto& data = excess_parameter_data;
    ASSERT_EQ(data.first_parameter[p], data.last_parameter[p]);
    excess_parameter_values.value[data.first_parameter[p]] = -3000.0 / (kGasConstant * 1000.0);
    for (int j = f; j <= f + 3; ++j) equilibrium_results.standard_potential[j] = 0.0;

    // In the solver's modes the complexes go, fractions and amounts.
    static_cast<void>(evaluate_phase(p, {0.4, 0.6, 1e-3, 1e-3}, kEvalIteration));
    EXPECT_EQ(equilibrium_results.mole_fraction[f + 2], 0.0);
    EXPECT_EQ(equilibrium_results.species_amount[f + 2], 0.0);
    EXPECT_EQ(equilibrium_results.species_amount[f + 3], 0.0);

    const PhaseValues v = evaluate_phase(p, {0.4, 0.6, 0.0, 0.0}, kEvalIteration);
    EXPECT_NEAR(v.mu[0], -0.98992861527057952, 1e-9);
    EXPECT_NEAR(v.mu[1], -0.50218099651306201, 1e-9);
    EXPECT_NEAR(pair_entry_fractions.fraction[1], 0.15171520622480588, 1e-9);
    EXPECT_NEAR(pair_entry_fractions.fraction[2], 0.35171520622480588, 1e-9);
    EXPECT_NEAR(pair_entry_fractions.fraction[3], 0.49656958755038824, 1e-9);
}

// Without terms the pairs are distributed at random (X_ij = 2 Y_i Y_j): every end member's
// potential is ln x, whatever its factor.
TEST(BinaryPairPhase, RandomPairsWithoutTerms)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QUAS ", 2);
    qv::loaded_system.species_table.charge[phase_table.first_constituent[p] + 1] = 3.0;
    const PhaseValues v = evaluate_phase(p, {0.25, 0.75}, kEvalNoMagnetic);
    EXPECT_NEAR(v.mu[0], std::log(0.25), 1e-12);
    EXPECT_NEAR(v.mu[1], std::log(0.75), 1e-12);
}

// An end member below 1e-48 stays out of the pair list: the other alone gets ln x and no pairs.
TEST(BinaryPairPhase, VanishingEndMemberLeavesNoPairs)
{
    reset_model_records();
    set_state(1000.0);
    const int p = binary_pair_phase(" QUAS ");
    const PhaseValues v = evaluate_phase(p, {1e-50, 1.0}, kEvalNoMagnetic);
    EXPECT_EQ(pair_model_work.end_member_count, 1);
    EXPECT_NEAR(v.mu[0], std::log(1e-50), 1e-9);
    EXPECT_NEAR(v.mu[1], 0.0, 1e-15);
}

// A strongly ordering pair empties the like pairs: with equal factors at Y = (1/2, 1/2) and
// C_12 = -60, X_11 = X_22 = t, (1 - 2t)^2 = 4 t^2 e^120, so t = 1 / (2 (1 + e^60)) and
// mu_i = ln x_i + ln(X_ii / Y_i^2) = ln(1/2) + ln(2 / (1 + e^60)).
TEST(BinaryPairPhase, StrongOrderingEmptiesTheLikePairs)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QUAS ", 2);
    add_parameter(p, 2, {1, 2, 0, 0}, {-120.0});
    const PhaseValues v = evaluate_phase(p, {0.5, 0.5}, kEvalNoMagnetic);
    const double expected = std::log(0.5) + std::log(2.0 / (1.0 + std::exp(60.0)));
    EXPECT_NEAR(v.mu[0], expected, 1e-9);
    EXPECT_NEAR(v.mu[1], expected, 1e-9);
}

// Past the amount floor the like pairs drop out altogether; the unlike pair holds the balance and
// the potentials stay finite.
TEST(BinaryPairPhase, LikePairsBelowTheFloorDropOut)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QUAS ", 2);
    add_parameter(p, 2, {1, 2, 0, 0}, {-400.0});
    const PhaseValues v = evaluate_phase(p, {0.5, 0.5}, kEvalNoMagnetic);
    EXPECT_NEAR(2.0 * pair_model_work.pair_amount[1], 1.0, 1e-12);
    EXPECT_TRUE(std::isfinite(v.mu[0]));
    EXPECT_TRUE(std::isfinite(v.mu[1]));
}

// A balance on the edge of the basis search: Y = (1/4, 1/2, 1/4) with C_12 = C_23 = -1.5 and
// C_13 = 0.5 ends the search at the pairs (1,2), (2,3) and an empty (2,2). Constant terms give
// mu_i = ln x_i + ln(X_ii / Y_i^2); the pair equilibrium gives mu_1 = mu_3 = -2.2659174421939044
// and mu_2 = -1.7918404580137977.
TEST(BinaryPairPhase, DegenerateBasisStillReachesThePairEquilibrium)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" QUAS ", 3);
    add_parameter(p, 2, {1, 2, 0, 0}, {-3.0});
    add_parameter(p, 2, {2, 3, 0, 0}, {-3.0});
    add_parameter(p, 2, {1, 3, 0, 0}, {1.0});
    const PhaseValues v = evaluate_phase(p, {0.25, 0.5, 0.25}, kEvalNoMagnetic);
    EXPECT_NEAR(v.mu[0], -2.2659174421939044, 1e-10);
    EXPECT_NEAR(v.mu[1], -1.7918404580137977, 1e-10);
    EXPECT_NEAR(v.mu[2], -2.2659174421939044, 1e-10);
}

// Reference pair equilibrium of three end members with constant pair energies C_ij: with
// X_ii = z_i^2 and X_ij = 2 z_i z_j exp(-C_ij), the balance is z_i (z_i + sum_j z_j e_ij) = Y_i,
// solved by Newton on ln z with the residual norm halving the step until it falls.
std::array<double, 3> reference_like_pairs(const std::array<double, 3>& y, const double c[3][3])
{
    std::array<double, 3> s{};
    for (int i = 0; i < 3; ++i) s[i] = 0.5 * std::log(y[i]);
    const auto residual = [&](const std::array<double, 3>& t, std::array<double, 3>* f) {
        double norm = 0.0;
        for (int i = 0; i < 3; ++i) {
            double sum = std::exp(t[i]);
            for (int j = 0; j < 3; ++j) {
                if (j != i) sum += std::exp(t[j] - c[i][j]);
            }
            (*f)[i] = std::exp(t[i]) * sum / y[i] - 1.0;
            norm += (*f)[i] * (*f)[i];
        }
        return norm;
    };
    std::array<double, 3> f{};
    double norm = residual(s, &f);
    for (int pass = 0; pass < 200 && norm > 1e-30; ++pass) {
        // Jacobian of f in ln z.
        double a[3][4];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                a[i][j] = i == j ? (f[i] + 1.0) + std::exp(2.0 * s[i]) / y[i]
                                 : std::exp(s[i] + s[j] - c[i][j]) / y[i];
            }
            a[i][3] = -f[i];
        }
        for (int k = 0; k < 3; ++k) {
            for (int i = k + 1; i < 3; ++i) {
                const double m = a[i][k] / a[k][k];
                for (int j = k; j < 4; ++j) a[i][j] -= m * a[k][j];
            }
        }
        std::array<double, 3> d{};
        for (int k = 2; k >= 0; --k) {
            double v = a[k][3];
            for (int j = k + 1; j < 3; ++j) v -= a[k][j] * d[j];
            d[k] = v / a[k][k];
        }
        double lambda = 1.0;
        for (int h = 0; h < 60; ++h, lambda *= 0.5) {
            std::array<double, 3> t{};
            std::array<double, 3> g{};
            for (int i = 0; i < 3; ++i) t[i] = s[i] + lambda * d[i];
            const double n2 = residual(t, &g);
            if (n2 < norm) {
                s = t;
                f = g;
                norm = n2;
                break;
            }
        }
    }
    return {std::exp(2.0 * s[0]), std::exp(2.0 * s[1]), std::exp(2.0 * s[2])};
}

// A sweep of random balances and constant pair energies against the reference: the potentials
// are ln x_i + ln(X_ii / Y_i^2) (equal factors, so Y = x).
TEST(BinaryPairPhase, RandomBalancesMatchTheReferenceEquilibrium)
{
    std::mt19937 random(25);
    std::uniform_real_distribution<double> energy(-8.0, 8.0);
    std::uniform_real_distribution<double> exponent(-6.0, 0.0);
    for (int trial = 0; trial < 200; ++trial) {
        reset_model_records();
        set_state(1000.0);
        const int p = add_phase(" QUAS ", 3);
        double c[3][3] = {};
        const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& ij : pairs) {
            const double value = energy(random);
            c[ij[0]][ij[1]] = value;
            c[ij[1]][ij[0]] = value;
            add_parameter(p, 2, {ij[0] + 1, ij[1] + 1, 0, 0}, {2.0 * value});
        }
        std::array<double, 3> y{};
        double sum = 0.0;
        for (double& v : y) {
            v = std::pow(10.0, exponent(random));
            sum += v;
        }
        for (double& v : y) v /= sum;
        const std::array<double, 3> like = reference_like_pairs(y, c);
        const PhaseValues v = evaluate_phase(p, {y[0], y[1], y[2]}, kEvalNoMagnetic);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v.mu[i], std::log(y[i]) + std::log(like[i] / (y[i] * y[i])), 1e-8)
                << "trial " << trial << " member " << i + 1;
        }
    }
}

// Three end members of very unequal amounts: the basis search ends and the pair balance holds.
TEST(BinaryPairPhase, UnequalThreeMembersKeepTheirBalance)
{
    reset_model_records();
    set_state(1000.0);
    const int p = ternary_pair_phase(false);
    const int f = phase_table.first_constituent[p];
    for (int j = f; j <= f + 2; ++j) qv::loaded_system.species_table.charge[j] = 1.0;
    const PhaseValues v = evaluate_phase(p, {1e-40, 0.5, 0.5}, kEvalNoMagnetic);
    const auto& w = pair_model_work;
    ASSERT_EQ(w.end_member_count, 3);
    // Unlike (1,2), (1,3), (2,3), like 1, 2, 3; the ends of member k (two in its like pair) sum
    // to Y_k.
    const double y[3] = {1e-40, 0.5, 0.5};
    const double ends[3] = {w.pair_amount[1] + w.pair_amount[2] + 2.0 * w.pair_amount[4],
                            w.pair_amount[1] + w.pair_amount[3] + 2.0 * w.pair_amount[5],
                            w.pair_amount[2] + w.pair_amount[3] + 2.0 * w.pair_amount[6]};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ends[k] / y[k], 1.0, 1e-9) << k;
    for (double mu : v.mu) EXPECT_TRUE(std::isfinite(mu));
}

// The list holds three end members; a fourth is refused, never stored.
TEST(PairList, FourthEndMemberIsRefused)
{
    reset_model_records();
    const int p = add_phase(" QSOL ", 4);
    const int f = phase_table.first_constituent[p];
    clear_end_members(default_model_records(), p);
    for (int j = f; j <= f + 2; ++j) EXPECT_TRUE(append_end_member(default_model_records(), p, j, 0.25));
    EXPECT_FALSE(append_end_member(default_model_records(), p, f + 3, 0.25));
    EXPECT_EQ(pair_model_work.end_member_count, 3);
    EXPECT_EQ(pair_model_work.end_member_position[4], 0);
}

}  // namespace
}  // namespace qv
