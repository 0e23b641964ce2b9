// Composition-range terms against the derivatives of their integral term, and the pair split.
#include "models/composition_range_terms.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "../properties/property_test_support.hpp"

namespace qv::testing {
namespace {

constexpr double kW = 1.5;  // weight over RT

// A two-constituent non-ideal phase; constituent 1 carries the limit c, constituent 2 none.
class CompositionRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        build_system({{" IDMX ", 0}, {" RKMP ", 2}}, 0);
        system_counts.first_phase = 2;
        phase_table.first_constituent[1] = 1;
        phase_table.last_constituent[1] = 0;
        phase_header_data = PhaseHeaderData{};
        constituent_status.ordinary_constituent[1] = kTrue;
        constituent_status.ordinary_constituent[2] = kTrue;
        composition_range_markers = CompositionRangeMarkers{};
        set_state(1000.0, 1.0);
    }
    static void set_limit(double c, double w)
    {
        phase_header_data.constituent_extra_value_1[1] = c;
        phase_header_data.extra_value_2_over_rt[1] = w;
    }
    // Adds the terms at fraction y1 and returns the two potentials.
    static std::pair<double, double> potentials(double y1)
    {
        equilibrium_results.mole_fraction[1] = y1;
        equilibrium_results.mole_fraction[2] = 1.0 - y1;
        equilibrium_results.species_potential[1] = 0.0;
        equilibrium_results.species_potential[2] = 0.0;
        compute_composition_range_terms(2, 3);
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
    void SetUp() override
    {
        build_system({{" QUAS ", 6}}, 0);
        system_counts.first_phase = 1;
        phase_table.last_model_constituent[1] = 3;
        phase_table.last_gibbs_constituent[1] = 3;
        const double q[] = {1.0, 2.0, 0.5};
        const double x[] = {0.1, 0.2, 0.3, 0.2, 0.0, 0.2};
        for (int j = 1; j <= 6; ++j) equilibrium_results.mole_fraction[j] = x[j - 1];
        for (int j = 1; j <= 3; ++j) species_table.charge[j] = q[j - 1];
    }
};

TEST_F(PairSplitTest, HalvesOfThePairsAndTheFactorOnlyOutsideModeOne)
{
    OneBased<double, kMaxSlots> y{};
    split_pair_fractions(1, 1, y);
    EXPECT_NEAR(y[1], 0.1, 1e-15);  // (1,2)/2; (1,3) is 0
    EXPECT_NEAR(y[2], 0.2, 1e-15);  // (1,2)/2 + (2,3)/2
    EXPECT_NEAR(y[3], 0.1, 1e-15);
    OneBased<double, kMaxSlots> w{};
    split_pair_fractions(2, 1, w);
    EXPECT_NEAR(w[2], 0.1, 1e-15);
    EXPECT_NEAR(w[3], 0.2, 1e-15);
}

// With a slot missing for the last pair, the pairs that have one are split and the factors
// still divide.
TEST_F(PairSplitTest, MissingPairSlotStillDividesByTheFactors)
{
    phase_table.last_constituent[1] = 5;
    OneBased<double, kMaxSlots> w{};
    split_pair_fractions(2, 1, w);
    EXPECT_NEAR(w[1], 0.1, 1e-15);
    EXPECT_NEAR(w[2], 0.05, 1e-15);  // (1,2)/2 over q = 2
    EXPECT_NEAR(w[3], 0.0, 1e-15);
}

TEST_F(PairSplitTest, ASingleEndMemberIsOnlyDividedByItsFactor)
{
    phase_table.last_model_constituent[1] = 1;
    phase_table.last_gibbs_constituent[1] = 1;
    species_table.charge[1] = 4.0;
    OneBased<double, kMaxSlots> y{};
    y[1] = 2.0;
    split_pair_fractions(1, 1, y);
    EXPECT_EQ(y[1], 0.5);
}

}  // namespace
}  // namespace qv::testing
