// Temperature and amount maps over whole ranges return every boundary inside them, from both
// directions: near an end of the range, at a miscibility gap's critical point, several in one
// range and a window between ends that hold the same phases. The boundaries are checked against
// bisection on point equilibria, each certified, and against the maps over the range's parts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvin/tq.h"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::result;
using testing::set_condition;

struct MapCase {
    const char* name;
    const char* file;
    std::vector<double> incoming;  // mol of each component
    double from;
    double to;
    std::size_t boundaries;
    // An amount map varies the amount of component `mapped` (0: a temperature map), given as the
    // constituent of that number in phase `phase`, at `temperature`.
    int mapped = 0;
    int phase = 0;
    double temperature = 0.0;  // K
};

// Point equilibria miss a split a few hundredths of a kelvin below a gap's critical point.
constexpr double kTolerance = 0.02;  // K
constexpr double kBisectionWidth = 1e-4;  // K
constexpr double kAmountTolerance = 1e-5;  // mol
constexpr double kAmountBisectionWidth = 1e-7;  // mol
constexpr int kGrid = 150;

double tolerance(const MapCase& c) { return c.mapped == 0 ? kTolerance : kAmountTolerance; }
double bisection_width(const MapCase& c) { return c.mapped == 0 ? kBisectionWidth : kAmountBisectionWidth; }

// The incoming amounts with the mapped one at v (or at the case's own, for a temperature map).
std::vector<double> incoming_at(const MapCase& c, double v)
{
    std::vector<double> amounts = c.incoming;
    if (c.mapped > 0) amounts[static_cast<std::size_t>(c.mapped) - 1] = v;
    return amounts;
}

void load(const MapCase& c)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii(c.file), 0) << c.file;
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    if (c.mapped > 0) {
        ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    }
    for (std::size_t i = 0; i < c.incoming.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        if (k != c.mapped) {
            ASSERT_EQ(set_condition("IA", 0, k, c.incoming[i]), 0);
        }
    }
}

// The stable phases of a fresh equilibrium at t (a temperature or the mapped amount), as a bit
// set; certified when asked.
std::uint64_t stable_set(double t, const MapCase& c, bool certify = false)
{
    if (c.mapped == 0) {
        EXPECT_EQ(set_condition("T", 0, 0, t), 0);
    } else {
        EXPECT_EQ(set_condition("IA", c.phase, c.mapped, t), 0);
    }
    const std::int32_t zero = 0;
    double vals[2] = {0.0, 0.0};
    std::int32_t info = -1;
    TQCE(" ", 1, &zero, &zero, vals, &info);
    EXPECT_EQ(info, 0) << "T " << t;
    if (certify) testing::expect_general_certificate(incoming_at(c, t), c.mapped == 0 ? t : c.temperature);
    std::int32_t phases = 0;
    TQNOP(&phases, &info);
    std::uint64_t set = 0;
    for (std::int32_t p = 1; p <= phases && p <= 64; ++p) {
        if (result("A", p, 0) > 0.0) set |= std::uint64_t{1} << (p - 1);
    }
    return set;
}

void bisect(const MapCase& c, double a, double b, std::uint64_t sa, std::uint64_t sb, std::vector<double>& found)
{
    if (b - a < bisection_width(c)) {
        found.push_back(0.5 * (a + b));
        return;
    }
    const double m = 0.5 * (a + b);
    const std::uint64_t sm = stable_set(m, c);
    if (sm != sa) bisect(c, a, m, sa, sm, found);
    if (sm != sb) bisect(c, m, b, sm, sb, found);
}

std::vector<double> reference_boundaries(const MapCase& c)
{
    load(c);
    std::vector<double> found;
    double previous_t = c.from;
    std::uint64_t previous = stable_set(previous_t, c);
    for (int i = 1; i <= kGrid; ++i) {
        const double t = c.from + (c.to - c.from) * i / kGrid;
        const std::uint64_t now = stable_set(t, c);
        if (now != previous) bisect(c, previous_t, t, previous, now, found);
        previous_t = t;
        previous = now;
    }
    return found;
}

// The value of the mapped variable in the latest result.
double mapped_value(const MapCase& c) { return c.mapped == 0 ? result("T", 0, 0) : result("IA", 0, c.mapped); }

// The temperatures or amounts of the boundaries a map from `from` to `to` reports, in map order.
// The end point's record is that of a fresh equilibrium there, however the map looked between
// its ends (an amount map's end lies 1e-8 of its start inside the range).
std::vector<double> map_boundaries(const MapCase& c, double from, double to)
{
    load(c);
    const std::int32_t indexp = c.mapped == 0 ? 0 : c.phase;
    const std::int32_t indexc = c.mapped;
    const double vals[2] = {from, to};
    const std::string first = c.mapped == 0 ? "TF" : "IAF";
    const std::string next = c.mapped == 0 ? "TN" : "IAN";
    std::int32_t icont = 0;
    std::int32_t info = -1;
    std::vector<double> found;
    TQMAP(first.data(), static_cast<std::int64_t>(first.size()), &indexp, &indexc, vals, &icont, &info);
    EXPECT_EQ(info, 0);
    double end_g = 0.0;
    double end = to;
    for (int calls = 0; info == 0 && icont > 0 && calls < 40; ++calls) {
        TQMAP(next.data(), static_cast<std::int64_t>(next.size()), &indexp, &indexc, vals, &icont, &info);
        EXPECT_EQ(info, 0) << c.name << " call " << calls;
        if (info == 0 && calls == 0) {
            end = mapped_value(c);
            EXPECT_NEAR(end, to, 1e-7 * std::max(std::fabs(from), std::fabs(to)));
            end_g = result("G", 0, 0);
        }
        if (info == 0 && calls >= 1) found.push_back(mapped_value(c));
    }
    EXPECT_EQ(icont, 0);
    load(c);
    stable_set(end, c);
    EXPECT_NEAR(end_g, result("G", 0, 0), 1e-9 * std::fabs(end_g)) << c.name;
    return found;
}

class WholeRangeMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(WholeRangeMap, FindsEveryBoundaryOfPointEquilibriaFromBothEnds)
{
    const MapCase& c = GetParam();
    const std::vector<double> expected = reference_boundaries(c);
    ASSERT_EQ(expected.size(), c.boundaries);
    for (const bool up : {true, false}) {
        std::vector<double> found = up ? map_boundaries(c, c.from, c.to) : map_boundaries(c, c.to, c.from);
        if (!up) std::reverse(found.begin(), found.end());
        ASSERT_EQ(found.size(), expected.size()) << (up ? "upward" : "downward");
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], tolerance(c)) << i;
    }
    load(c);
    for (const double t : expected) {
        stable_set(t - bisection_width(c), c, true);
        stable_set(t + bisection_width(c), c, true);
    }
}

// A map over the whole range reports what maps over its two halves report.
TEST_P(WholeRangeMap, EqualsTheMapsOverItsParts)
{
    const MapCase& c = GetParam();
    const double middle = 0.5 * (c.from + c.to);
    std::vector<double> parts = map_boundaries(c, c.from, middle);
    const std::vector<double> upper = map_boundaries(c, middle, c.to);
    parts.insert(parts.end(), upper.begin(), upper.end());
    const std::vector<double> whole = map_boundaries(c, c.from, c.to);
    ASSERT_EQ(whole.size(), parts.size());
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_NEAR(whole[i], parts[i], tolerance(c)) << i;
}

// minimiser_regular_gap.dat: a regular liquid (L = 24943.53 J/mol) whose gap closes at 1500 K
// for x_B = 0.5; ionic_liquid_two_boundaries.dat: (A+1)(B-2,Va) beside A2B(s) and a gas of A;
// the package's C-H-O data-file with 1 CH4 + 1 H2O: the gas alone at both ends of 600-1400 K,
// graphite from 717.97 to 1108.76 K; the gap's file again at 1000 K, 1 mol A and B mapped from
// 0.05 to 20 mol (as the first liquid's B): one liquid at both ends, two in between.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, WholeRangeMap,
    ::testing::Values(MapCase{"gap_critical", "minimiser_regular_gap.dat", {0.8884, 0.8539}, 754.8, 1720.5, 1},
                      MapCase{"gap_critical_near_end", "minimiser_regular_gap.dat", {0.0659, 0.0638}, 980.0, 1504.5, 1},
                      MapCase{"gap_boundary_inside_end", "minimiser_regular_gap.dat", {0.9, 0.85}, 750.0, 1500.0, 1},
                      MapCase{"ionic_three", "ionic_liquid_compounds.dat", {0.4239, 0.2118}, 752.0, 2228.7, 3},
                      MapCase{"ionic_fixture_four", "ionic_liquid_two_boundaries.dat", {0.667, 0.333}, 300.0, 1500.0, 4},
                      MapCase{"graphite_window_same_ends", "../../python/quorvinvesk/data/carbon_hydrogen_oxygen.dat", {1.0, 6.0, 1.0}, 600.0, 1400.0, 2},
                      MapCase{"gap_window_amount_map", "minimiser_regular_gap.dat", {1.0, 0.05}, 0.05, 20.0, 2, 2, 1, 1000.0}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// The gap's binodal in closed form: T = L (1 - 2x) / (R ln((1 - x)/x)).
TEST(WholeRangeMapGap, TheCriticalBoundaryLiesOnTheBinodal)
{
    const MapCase c{"gap", "minimiser_regular_gap.dat", {0.8884, 0.8539}, 754.8, 1720.5, 1};
    const double x = c.incoming[1] / (c.incoming[0] + c.incoming[1]);
    const double binodal = 24943.53 * (1.0 - 2.0 * x) / (8.31451 * std::log((1.0 - x) / x));
    const std::vector<double> found = map_boundaries(c, c.from, c.to);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0], binodal, kTolerance);
}

// At 1000 K the binodal is symmetric: x and 1 - x with 3 (1 - 2x) = ln((1 - x)/x), solved by
// bisection; with 1 mol A the gap opens at x/(1 - x) mol B and closes at (1 - x)/x.
TEST(WholeRangeMapGap, AnAmountMapFindsBothSidesOfTheGapBetweenEndsOfOneLiquid)
{
    const MapCase c{"gap", "minimiser_regular_gap.dat", {1.0, 0.05}, 0.05, 20.0, 2, 2, 1, 1000.0};
    const double a = 24943.53 / (8.31451 * 1000.0);
    double lo = 1e-6;
    double hi = 0.4;
    for (int i = 0; i < 200; ++i) {
        const double x = 0.5 * (lo + hi);
        (a * (1.0 - 2.0 * x) > std::log((1.0 - x) / x) ? hi : lo) = x;
    }
    const double x = 0.5 * (lo + hi);
    const std::vector<double> found = map_boundaries(c, c.from, c.to);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0], x / (1.0 - x), 1e-6);
    EXPECT_NEAR(found[1], (1.0 - x) / x, 1e-5);
}

}  // namespace
}  // namespace qv
