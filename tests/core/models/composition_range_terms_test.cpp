// Composition-range terms against the derivatives of their integral term, the pair split, and
// the fraction routines and range terms of a quadruplet phase against values worked out by hand.
#include "data/loaded_system.hpp"
#include "models/composition_range_terms.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/reset_in_place.hpp"
#include "support/property_fixture.hpp"
#include "support/datafile.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/calculation_control.hpp"
#include "models/excess_model_work.hpp"
#include "models/solution_model_state.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv::testing {
namespace {

constexpr double kW = 1.5;  // weight over RT

// A two-constituent non-ideal phase; constituent 1 carries the limit c, constituent 2 none.
class CompositionRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        build_system({{" IDMX ", 0}, {" RKMP ", 2}}, 0);
        loaded_system.system_counts.first_phase = 2;
        loaded_system.phase_table.first_constituent[1] = 1;
        loaded_system.phase_table.last_constituent[1] = 0;
        reset_in_place(phase_header_data);
        qv::loaded_system.constituent_status.ordinary_constituent[1] = true;
        qv::loaded_system.constituent_status.ordinary_constituent[2] = true;
        reset_in_place(composition_range_markers);
        set_state(1000.0, 1.0);
    }
    static void set_limit(double c, double w)
    {
        loaded_system.phase_header_data.constituent_extra_value_1[1] = c;
        excess_parameter_values.extra_value_2_over_rt[1] = w;
    }
    // Adds the terms at fraction y1 and returns the two potentials.
    static std::pair<double, double> potentials(double y1)
    {
        equilibrium_results.mole_fraction[1] = y1;
        equilibrium_results.mole_fraction[2] = 1.0 - y1;
        equilibrium_results.species_potential[1] = 0.0;
        equilibrium_results.species_potential[2] = 0.0;
        compute_composition_range_terms(2, kEvalIteration);
        return {equilibrium_results.species_potential[1], equilibrium_results.species_potential[2]};
    }
};

// n S(y1) differentiated by the amounts n1 and n2 at n1 + n2 = 1.
std::pair<double, double> numerical_partials(const std::function<double(double)>& s, double y1)
{
    const double h = 1e-6;
    auto total = [&](double n1, double n2) { return (n1 + n2) * s(n1 / (n1 + n2)); };
    const double y2 = 1.0 - y1;
    return {(total(y1 + h, y2) - total(y1 - h, y2)) / (2.0 * h), (total(y1, y2 + h) - total(y1, y2 - h)) / (2.0 * h)};
}

TEST_F(CompositionRangeTest, AboveAnUpperLimitThePotentialsAreThePartialsOfTheTerm)
{
    set_limit(0.8, kW);
    auto s = [](double y1) {
        const double z = (1.0 - y1) / 0.2;
        return kW * (1.0 + 2.0 * z * std::log(z) - z * z);
    };
    // At y1 = 0.9: z = 0.5 and S = W (0.75 - ln 2).
    EXPECT_NEAR(s(0.9), kW * (0.75 - std::log(2.0)), 1e-15);
    const auto [g1, g2] = potentials(0.9);
    const auto [n1, n2] = numerical_partials(s, 0.9);
    EXPECT_NEAR(g1, n1, 1e-7);
    EXPECT_NEAR(g2, n2, 1e-7);
    EXPECT_EQ(composition_range_markers.range_marker[1], -1);
}

TEST_F(CompositionRangeTest, BelowALowerLimitThePotentialsAreThePartialsOfTheTerm)
{
    set_limit(-0.1, kW);
    auto s = [](double y1) {
        const double z = y1 / 0.1;
        return kW * (1.0 + 2.0 * z * std::log(z) - z * z);
    };
    const auto [g1, g2] = potentials(0.05);
    const auto [n1, n2] = numerical_partials(s, 0.05);
    EXPECT_NEAR(g1, n1, 1e-7);
    EXPECT_NEAR(g2, n2, 1e-7);
    EXPECT_EQ(composition_range_markers.range_marker[1], -1);
}

TEST_F(CompositionRangeTest, AtOrInsideTheLimitNothingApplies)
{
    struct Case {
        double c, y1, w;
    };
    for (const Case k : {Case{0.8, 0.8, kW}, Case{-0.1, 0.1, kW}, Case{0.8, 0.9, 0.0}}) {
        set_limit(k.c, k.w);
        composition_range_markers.range_marker[1] = -1;  // stale from an earlier evaluation
        const auto [g1, g2] = potentials(k.y1);
        EXPECT_EQ(g1, 0.0) << k.c << " " << k.y1;
        EXPECT_EQ(g2, 0.0);
        EXPECT_EQ(composition_range_markers.range_marker[1], 0);
    }
}

TEST_F(CompositionRangeTest, MarkersStayDuringTheTemperatureSteps)
{
    set_limit(0.8, kW);
    static_cast<void>(potentials(0.9));
    calculation_control.temperature = 1000.1;  // a stepped evaluation
    set_limit(0.8, 0.0);
    static_cast<void>(potentials(0.5));
    EXPECT_EQ(composition_range_markers.range_marker[1], -1);
}

// A " QUAS " phase of three end members (factors q) followed by the pairs (1,2), (1,3), (2,3).
class PairSplitTest : public ::testing::Test {
protected:
    void SetUp() override { build_pair_phase(); }
};

TEST_F(PairSplitTest, HalvesOfThePairsAndTheFactorOnlyOutsideModeOne)
{
    OneBased<double, kMaxSlots> y{};
    split_pair_fractions(kPairHalvesOnly, 1, y);
    EXPECT_NEAR(y[1], 0.1, 1e-15);  // (1,2)/2; (1,3) is 0
    EXPECT_NEAR(y[2], 0.2, 1e-15);  // (1,2)/2 + (2,3)/2
    EXPECT_NEAR(y[3], 0.1, 1e-15);
    OneBased<double, kMaxSlots> w{};
    split_pair_fractions(kPairHalvesPerEquivalent, 1, w);
    EXPECT_NEAR(w[2], 0.1, 1e-15);
    EXPECT_NEAR(w[3], 0.2, 1e-15);
}

// With a slot missing for the last pair, the pairs that have one are split and the factors
// still divide.
TEST_F(PairSplitTest, MissingPairSlotStillDividesByTheFactors)
{
    loaded_system.phase_table.last_constituent[1] = 5;
    OneBased<double, kMaxSlots> w{};
    split_pair_fractions(kPairHalvesPerEquivalent, 1, w);
    EXPECT_NEAR(w[1], 0.1, 1e-15);
    EXPECT_NEAR(w[2], 0.05, 1e-15);  // (1,2)/2 over q = 2
    EXPECT_NEAR(w[3], 0.0, 1e-15);
}

TEST_F(PairSplitTest, ASingleEndMemberIsOnlyDividedByItsFactor)
{
    loaded_system.phase_table.last_model_constituent[1] = 1;
    loaded_system.phase_table.last_gibbs_constituent[1] = 1;
    qv::loaded_system.species_table.charge[1] = 4.0;
    OneBased<double, kMaxSlots> y{};
    y[1] = 2.0;
    split_pair_fractions(kPairHalvesOnly, 1, y);
    EXPECT_EQ(y[1], 0.5);
}

// OXYSULFIDE of quadruplet_liquid.dat: pairs 1 Fe+2/O-2, 2 Fe+2/S-2, 3 Fe+3/O-2, 4 Fe+3/S-2
// (factor q = 0.5 x 6 x 1 = 3 each); binary quadruplets 5 Fe+2,Fe+2/O,S (Z 3, 3, 6, 2),
// 6 Fe+2,Fe+3/O,O and 7 Fe+2,Fe+3/S,S (6, 6, 4.8, 4.8), 8 Fe+3,Fe+3/O,S (6, 6, 4, 4); the reciprocal
// quadruplet 9 (5, 5, 16/3, 3.2). Pairs: Z = 6 on sublattice 1, 6 (Fe+2) or 4 (Fe+3) on 2.
// Sublattice charges: Fe+2 2, Fe+3 3, O-2 and S-2 2 (kept as magnitudes).
class QuadrupletPhaseTest : public ::testing::Test {
protected:
    static constexpr int p = 2;
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("quadruplet_liquid.dat"), 0);
        ASSERT_EQ(phase_table.last_model_constituent[p], 4);
        ASSERT_EQ(quasichemical_pair_table.last_binary_quadruplet[p], 8);
        ASSERT_EQ(phase_table.last_constituent[p], 9);
        for (int j = 1; j <= 4; ++j) {
            ASSERT_EQ(species_table.charge[j], 3.0);
            ASSERT_EQ(sublattice_sites.constituent_coordination(j, 1), 1.0);
        }
        // Site-fraction slots: Fe+2 1, Fe+3 2 on sublattice 1; O-2 1, S-2 2 on sublattice 2.
        ASSERT_EQ(quasichemical_pair_table.quadruplet_member_slot(4, 1), 2);
        ASSERT_EQ(quasichemical_pair_table.quadruplet_member_slot(4, 3), 2);
        ASSERT_EQ(sublattice_sites.sublattice_charge(2, 1), 3.0);
        ASSERT_EQ(sublattice_sites.sublattice_charge(2, 2), 2.0);
        reset_in_place(excess_model_work);
        reset_in_place(solution_model_state);
        reset_in_place(composition_range_markers);
        calculation_control.temperature = 1000.0;
        evaluation_state.evaluation_temperature = 1000.0;
        for (int j = 1; j <= 9; ++j) {
            equilibrium_results.species_potential[j] = 0.0;
            set_limit(j, 0.0, 0.0);
        }
    }
    static double& g(int j) { return excess_model_work.saved_partials[j]; }
    static void set_sites(double fe2, double fe3, double o, double s)
    {
        auto& y = solution_model_state.site_fraction;
        y(1, 1) = fe2;
        y(2, 1) = fe3;
        y(1, 2) = o;
        y(2, 2) = s;
    }
    static void set_limit(int j, double c, double w)
    {
        loaded_system.phase_header_data.constituent_extra_value_1[j] = c;
        excess_parameter_values.extra_value_2_over_rt[j] = w;
    }
    // The quadruplets from pair values G1..G4 of the file, by the averages worked out below.
    static void expect_quadruplets_from(const double (&pair)[4], const OneBased<double, kMaxSlots>& v)
    {
        const double g1 = pair[0], g2 = pair[1], g3 = pair[2], g4 = pair[3];
        EXPECT_NEAR(v[5], (g1 * 6.0 / 6.0 + g2 * 6.0 / 2.0) / 2.0, 1e-12);
        EXPECT_NEAR(v[6], (g1 + g3) / 2.0, 1e-12);
        EXPECT_NEAR(v[7], (g2 + g4) / 2.0, 1e-12);
        EXPECT_NEAR(v[8], (g3 * 4.0 / 4.0 + g4 * 4.0 / 4.0) / 2.0, 1e-12);
        EXPECT_NEAR(v[9], 0.225 * (g1 + g3) + 0.375 * (g2 + g4), 1e-12);
    }
};

// Pair values G = 1, 2, 3, 5.
// Binary quadruplets: 5 (anions mix) (G1 ZX(1)/ZX(5) + G2 ZY(2)/ZY(5))/2 = (1 + 2 x 6/2)/2 = 3.5;
// 6 (cations mix) (G1 ZA(1)/ZA(6) + G3 ZB(3)/ZB(6))/2; 7 likewise with G2, G4; 8 (3 x 4/4 + 5 x 4/4)/2.
// Reciprocal 9: weight of pair t = q2(t) / (ZX(9) or ZY(9)), times ZA(t)/ZA(9) or ZB(t)/ZB(9):
// O pairs 2/(16/3) = 0.375, S pairs 2/3.2 = 0.625, all ratios 6/5; sum of weights 2, so
// G9 = (0.45 (G1 + G3) + 0.75 (G2 + G4))/2 = 0.225 x 4 + 0.375 x 7 = 3.525.
// Variant: ZB of the Fe+3 pairs 4 and q2(S-2) 1: G6 = (1 x 6/6 + 3 x 4/6)/2 = 1.5,
// G7 = (2 x 6/6 + 5 x 4/6)/2 = 8/3; G9 weights 0.375 (O), 1/3.2 = 0.3125 (S), ratios 6/5 (Fe+2)
// and 4/5 (Fe+3): (0.45 + 0.75 + 0.9 + 1.25)/1.375.
TEST_F(QuadrupletPhaseTest, QuadrupletsAverageTheirPairsWeightedByCoordination)
{
    struct Case {
        const char* id;
        bool variant;
        double g5, g6, g7, g8, g9;
    };
    for (const Case k : {Case{"file", false, 3.5, 2.0, 3.5, 4.0, 3.525},
                         Case{"variant", true, 3.5, 1.5, 8.0 / 3.0, 4.0, 3.35 / 1.375}}) {
        SetUp();
        if (k.variant) {
            loaded_system.quasichemical_pair_table.coordination_number(3, 2) = 4.0;
            loaded_system.quasichemical_pair_table.coordination_number(4, 2) = 4.0;
            sublattice_sites.sublattice_charge(2, 2) = 1.0;
        }
        const double pair[] = {1.0, 2.0, 3.0, 5.0};
        for (int j = 1; j <= 4; ++j) g(j) = pair[j - 1];
        average_pair_coordination(default_model_records(), p);
        EXPECT_NEAR(g(5), k.g5, 1e-12) << k.id;
        EXPECT_NEAR(g(6), k.g6, 1e-12) << k.id;
        EXPECT_NEAR(g(7), k.g7, 1e-12) << k.id;
        EXPECT_NEAR(g(8), k.g8, 1e-12) << k.id;
        EXPECT_NEAR(g(9), k.g9, 1e-12) << k.id;
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(g(j), pair[j - 1]) << "pairs are inputs";
    }
}

// The same averages whichever pair a binary quadruplet names first; a constituent the pairs did
// not form gets 0 rather than a stale value.
TEST_F(QuadrupletPhaseTest, PairOrderDoesNotChangeTheAverage)
{
    auto& pairs = loaded_system.quasichemical_pair_table.quadruplet_pair;
    const int swapped[][4] = {{5, 2, 1, 0}, {6, 3, 1, 0}};
    for (const auto& s : swapped) {
        pairs(s[0], 1) = pairs(s[0], 2) = s[1];
        pairs(s[0], 3) = pairs(s[0], 4) = s[2];
    }
    for (int i = 1; i <= 4; ++i) loaded_system.quasichemical_pair_table.quadruplet_member(9, i) = 0;
    g(9) = 7.0;
    const double pair[] = {1.0, 2.0, 3.0, 5.0};
    for (int j = 1; j <= 4; ++j) g(j) = pair[j - 1];
    average_pair_coordination(default_model_records(), p);
    EXPECT_NEAR(g(5), 3.5, 1e-12);
    EXPECT_NEAR(g(6), 2.0, 1e-12);
    EXPECT_EQ(g(9), 0.0);
}

// Pair fractions v = y(cation) q2(anion) y(anion) / (cations per formula unit), normalised, from
// the site fractions y (the coordination-equivalent ones, set to other values, take no part);
// the phase amount is r / D(k) for the first member k with D(k) != 0, r summing amount / Z over
// the positions of k in the counted constituents.
// Amounts 0.1 0.2 0.3 0.4 (pairs), 0.3 0.6 1.2 0.5 0.5 (quadruplets).
// Fe+2 (k = 1): r = 2(0.1)/6 + 2(0.2)/6 + 2(0.3)/3 [5] + 0.6/6 [6] + 1.2/6 [7] + 0.5/5 [9] = 0.7.
// Fe+3 (k = 2): r = 2(0.3)/6 + 2(0.4)/6 + 0.6/6 [6] + 1.2/6 [7] + 2(0.5)/6 [8] + 0.5/5 [9] = 0.8.
TEST_F(QuadrupletPhaseTest, NormalisedPairFractionsAndPhaseAmount)
{
    struct Case {
        const char* id;
        double fe2, fe3, o, s;
        double fe3_count;  // Fe+3 per formula unit of pairs 3 and 4
        double s_charge;   // q2 of S-2
        bool uncounted_7;
        double fractions[4];
        double result;
    };
    const Case cases[] = {
        // v = 0.84, 0.36, 0.56, 0.24, sum 2; D(1) = 0.42 + 0.18.
        {"plain", 0.6, 0.4, 0.7, 0.3, 1.0, 2.0, false, {0.42, 0.18, 0.28, 0.12}, 0.7 / 0.6},
        // v = 0.84, 0.36, 0.28, 0.12, sum 1.6; D(1) = 1.2/1.6.
        {"two Fe+3", 0.6, 0.4, 0.7, 0.3, 2.0, 2.0, false, {0.84 / 1.6, 0.36 / 1.6, 0.28 / 1.6, 0.12 / 1.6}, 0.7 * 1.6 / 1.2},
        // v = 0.84, 0.18, 0.56, 0.12, sum 1.7; D(1) = 1.02/1.7 = 0.6.
        {"S-2 charge 1", 0.6, 0.4, 0.7, 0.3, 1.0, 1.0, false, {0.84 / 1.7, 0.18 / 1.7, 0.56 / 1.7, 0.12 / 1.7}, 0.7 / 0.6},
        {"quadruplet 7 marked", 0.6, 0.4, 0.7, 0.3, 1.0, 2.0, true, {0.42, 0.18, 0.28, 0.12}, (0.7 - 0.2) / 0.6},
        // No Fe+2: D(1) = 0, Fe+3 is the reference with D(2) = 1.
        {"no Fe+2", 0.0, 1.0, 0.7, 0.3, 1.0, 2.0, false, {0.0, 0.0, 0.7, 0.3}, 0.8},
        {"empty", 0.0, 0.0, 0.7, 0.3, 1.0, 2.0, false, {0.0, 0.0, 0.0, 0.0}, 0.0},
    };
    for (const Case& k : cases) {
        SetUp();
        set_sites(k.fe2, k.fe3, k.o, k.s);
        auto& eq = solution_model_state.equivalent_fraction;
        eq(1, 1) = k.fe3;
        eq(2, 1) = k.fe2;
        eq(1, 2) = k.s;
        eq(2, 2) = k.o;
        sublattice_sites.constituent_coordination(3, 1) = k.fe3_count;
        sublattice_sites.constituent_coordination(4, 1) = k.fe3_count;
        sublattice_sites.sublattice_charge(2, 2) = k.s_charge;
        if (k.uncounted_7) qv::loaded_system.constituent_status.ordinary_constituent[7] = false;
        OneBased<double, kMaxSlots> amounts{};
        const double a[] = {0.1, 0.2, 0.3, 0.4, 0.3, 0.6, 1.2, 0.5, 0.5};
        for (int j = 1; j <= 9; ++j) amounts[j] = a[j - 1];
        OneBased<double, kMaxSlots> fractions{};
        double result = 9.0;
        normalise_phase_fractions(default_model_records(), p, fractions, amounts, result);
        for (int j = 1; j <= 4; ++j) EXPECT_NEAR(fractions[j], k.fractions[j - 1], 1e-14) << k.id << " " << j;
        EXPECT_NEAR(result, k.result, 1e-14) << k.id;
    }
}

// Upper limit c = 0.5 with W = 1.5 on pair 1 (Fe+2/O-2), sites Fe+2 0.8, Fe+3 0.2, O 0.9, S 0.1:
// m = 0.8, z = 0.2/0.5 = 0.4, t2 = 2 W (ln z + 1 - z)/(1 - c) = 6 (ln 0.4 + 0.6), u = W (1 - z)^2
// = 0.54. Pair 1 gets u, pairs 2 (Fe+2) and 3 (O) u + t2, pair 4 (neither) u + 2 t2; then x 1 x
// q1 / 3: 2/3 for the Fe+2 pairs, 1 for the Fe+3 ones.
TEST_F(QuadrupletPhaseTest, AboveAnUpperLimit)
{
    set_limit(1, 0.5, 1.5);
    set_sites(0.8, 0.2, 0.9, 0.1);
    qv::loaded_system.constituent_status.ordinary_constituent[7] = false;
    composition_range_markers.range_marker[2] = -1;  // stale
    compute_composition_range_terms(p, kEvalIteration);
    const double t2 = 6.0 * (std::log(0.4) + 0.6);
    const double u = 0.54;
    const double pair[] = {u * 2.0 / 3.0, (u + t2) * 2.0 / 3.0, u + t2, u + 2.0 * t2};
    const auto& mu = equilibrium_results.species_potential;
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(mu[j], pair[j - 1], 1e-12) << j;
    OneBased<double, kMaxSlots> quadruplets = mu;
    quadruplets[7] = g(7);
    expect_quadruplets_from(pair, quadruplets);
    EXPECT_EQ(mu[7], 0.0) << "a marked constituent receives nothing";
    EXPECT_EQ(composition_range_markers.range_marker[1], -1);
    EXPECT_EQ(composition_range_markers.range_marker[2], 0);
}

// Lower limit c = -0.3 with W = 1.5 on pair 4 (Fe+3/S-2), sites Fe+3 0.2, S 0.1: m = 0.1,
// z = 1/3, t2 = 2 W (ln z - z + 1)/0.3 = 10 (ln(1/3) + 2/3), u = W (2/3)^2 = 2/3. Pair 4 gets
// t2 + u, pairs 3 (Fe+3) and 2 (S) u, pair 1 (neither) u - t2; then the factors 2/3 and 1.
TEST_F(QuadrupletPhaseTest, BelowALowerLimit)
{
    set_limit(4, -0.3, 1.5);
    set_sites(0.8, 0.2, 0.9, 0.1);
    compute_composition_range_terms(p, kEvalNoMagnetic);
    const double t2 = 10.0 * (std::log(1.0 / 3.0) + 2.0 / 3.0);
    const double u = 2.0 / 3.0;
    const double pair[] = {(u - t2) * 2.0 / 3.0, u * 2.0 / 3.0, u, t2 + u};
    const auto& mu = equilibrium_results.species_potential;
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(mu[j], pair[j - 1], 1e-12) << j;
    expect_quadruplets_from(pair, mu);
    EXPECT_EQ(composition_range_markers.range_marker[4], -1);
}

// Inside the range (a site fraction at or beyond the limit on the safe side) nothing is added.
TEST_F(QuadrupletPhaseTest, InsideTheRangeNothingApplies)
{
    struct Case {
        const char* id;
        int j;
        double c, fe2, fe3, o, s;
    };
    for (const Case k : {Case{"upper, Fe+2 at the limit", 1, 0.5, 0.5, 0.5, 0.9, 0.1},
                         Case{"upper, O below it", 1, 0.5, 0.8, 0.2, 0.4, 0.6},
                         Case{"lower, Fe+3 and S at or above it", 4, -0.3, 0.7, 0.3, 0.6, 0.4},
                         Case{"lower, S absent", 4, -0.3, 0.8, 0.2, 1.0, 0.0}}) {
        SetUp();
        set_limit(k.j, k.c, 1.5);
        set_sites(k.fe2, k.fe3, k.o, k.s);
        composition_range_markers.range_marker[k.j] = -1;
        compute_composition_range_terms(p, kEvalIteration);
        for (int j = 1; j <= 9; ++j) EXPECT_EQ(equilibrium_results.species_potential[j], 0.0) << k.id << " " << j;
        EXPECT_EQ(composition_range_markers.range_marker[k.j], 0) << k.id;
    }
}

}  // namespace
}  // namespace qv::testing
