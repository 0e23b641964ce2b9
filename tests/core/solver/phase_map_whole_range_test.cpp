// Temperature maps over whole ranges return every boundary inside them, from both directions:
// near an end of the range, at a miscibility gap's critical point and several in one range. The
// boundaries are checked against bisection on point equilibria, each certified.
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
};

// Point equilibria miss a split a few hundredths of a kelvin below a gap's critical point.
constexpr double kTolerance = 0.02;  // K
constexpr double kBisectionWidth = 1e-4;  // K
constexpr int kGrid = 150;

void load(const MapCase& c)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii(c.file), 0) << c.file;
    ASSERT_EQ(set_condition("P", 0, 0, 1.0), 0);
    for (std::size_t i = 0; i < c.incoming.size(); ++i) ASSERT_EQ(set_condition("IA", 0, static_cast<int>(i) + 1, c.incoming[i]), 0);
}

// The stable phases of a fresh equilibrium at t, as a bit set; certified when asked.
std::uint64_t stable_set(double t, const MapCase& c, bool certify = false)
{
    EXPECT_EQ(set_condition("T", 0, 0, t), 0);
    const std::int32_t zero = 0;
    double vals[2] = {0.0, 0.0};
    std::int32_t info = -1;
    TQCE(" ", 1, &zero, &zero, vals, &info);
    EXPECT_EQ(info, 0) << "T " << t;
    if (certify) testing::expect_general_certificate(c.incoming, t);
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
    if (b - a < kBisectionWidth) {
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

// The temperatures of the boundaries a map from `from` to `to` reports, in map order. The end
// point's record is that of a fresh equilibrium there, however the map looked between its ends.
std::vector<double> map_boundaries(const MapCase& c, double from, double to)
{
    load(c);
    const std::int32_t zero = 0;
    const double vals[2] = {from, to};
    std::int32_t icont = 0;
    std::int32_t info = -1;
    std::vector<double> found;
    TQMAP("TF", 2, &zero, &zero, vals, &icont, &info);
    EXPECT_EQ(info, 0);
    double end_g = 0.0;
    for (int calls = 0; info == 0 && icont > 0 && calls < 40; ++calls) {
        TQMAP("TN", 2, &zero, &zero, vals, &icont, &info);
        EXPECT_EQ(info, 0) << c.name << " call " << calls;
        if (info == 0 && calls == 0) {
            EXPECT_EQ(result("T", 0, 0), to);
            end_g = result("G", 0, 0);
        }
        if (info == 0 && calls >= 1) found.push_back(result("T", 0, 0));
    }
    EXPECT_EQ(icont, 0);
    load(c);
    stable_set(to, c);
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
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], kTolerance) << i;
    }
    load(c);
    for (const double t : expected) {
        stable_set(t - kBisectionWidth, c, true);
        stable_set(t + kBisectionWidth, c, true);
    }
}

// minimiser_regular_gap.dat: a regular liquid (L = 24943.53 J/mol) whose gap closes at 1500 K
// for x_B = 0.5; ionic_liquid_two_boundaries.dat: (A+1)(B-2,Va) beside A2B(s) and a gas of A;
// the package's C-H-O data-file with 1 CH4 + 1 H2O: the gas alone at both ends of 600-1400 K,
// graphite from 717.97 to 1108.76 K.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, WholeRangeMap,
    ::testing::Values(MapCase{"gap_critical", "minimiser_regular_gap.dat", {0.8884, 0.8539}, 754.8, 1720.5, 1},
                      MapCase{"gap_critical_near_end", "minimiser_regular_gap.dat", {0.0659, 0.0638}, 980.0, 1504.5, 1},
                      MapCase{"gap_boundary_inside_end", "minimiser_regular_gap.dat", {0.9, 0.85}, 750.0, 1500.0, 1},
                      MapCase{"ionic_three", "ionic_liquid_compounds.dat", {0.4239, 0.2118}, 752.0, 2228.7, 3},
                      MapCase{"ionic_fixture_four", "ionic_liquid_two_boundaries.dat", {0.667, 0.333}, 300.0, 1500.0, 4},
                      MapCase{"graphite_window_same_ends", "../../python/quorvinvesk/data/carbon_hydrogen_oxygen.dat", {1.0, 6.0, 1.0}, 600.0, 1400.0, 2}),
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

}  // namespace
}  // namespace qv
