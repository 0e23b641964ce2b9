// The convexity of a binary polynomial phase over a temperature range, against a closed form
// (the regular solution's critical temperature W / 2R) and against the curvature of the excess
// energy by finite differences on a fine grid, computed here from the parameters directly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "solver/binary_mixture_convexity.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

constexpr double kR = testing::kCertificateR;

TEST(PolynomialPositiveOnUnitInterval, BernsteinBoundsWithHalvings)
{
    struct Case {
        const char* id;
        std::vector<double> c;
        bool positive;
    };
    // 1 - k x (1 - x) has its minimum 1 - k/4 at x = 1/2; its middle Bernstein coefficient
    // 1 - k/2 is negative for k > 2, so k = 3.9 needs halvings to be shown.
    const Case cases[] = {
        {"constant", {1.0}, true},
        {"dip_needing_halvings", {1.0, -3.9, 3.9}, true},
        {"dip_below_zero", {1.0, -4.1, 4.1}, false},
        {"square_plus_a_little", {0.25 + 1e-3, -1.0, 1.0}, true},
        {"square_minus_a_little", {0.25 - 1e-3, -1.0, 1.0}, false},
        {"negative_at_an_end", {1.0, -2.0}, false},
        {"zero_at_an_end", {0.0, 1.0}, false},
        // (2x - 1)^4 + 0.01, the minimum 0.01 at x = 1/2.
        {"flat_quartic", {1.01, -8.0, 24.0, -32.0, 16.0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(polynomial_positive_on_unit_interval(c.c.data(), static_cast<int>(c.c.size()) - 1, 1e-12), c.positive)
            << c.id;
    }
}

// A data-file of one binary RKMP liquid with the given parameter block (after the constituents)
// and excess term list (the bases of the coefficients: 1, T, T ln T, ...).
std::string liquid_file(const testing::ScratchDirectory& dir, const std::string& name, const testing::Lines& parameters,
                        const std::string& excess_terms = "2 1 2")
{
    testing::Lines lines = testing::lines_of("minimiser_regular_gap.dat");
    lines.resize(14);
    lines[1] = "2 2 0 2 0";
    lines[5] = excess_terms;
    for (const std::string& l : parameters) lines.push_back(l);
    const std::string path = dir.file(name);
    std::ofstream out(path);
    out << testing::joined(lines);
    return path;
}

void read_liquid(const std::string& path)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_file(path, false), 0);
}

// The core's number of the file's one mixture phase (the gas slot comes first, empty).
int liquid()
{
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (phase_table.last_constituent[p] == phase_table.first_constituent[p] + 1) return p;
    }
    return 0;
}

// min over x of RT + x (1 - x) E''(x), E the excess energy of terms L_k = a_k + b_k T over
// (x_first - x_second)^k, by central differences of E on a grid.
double least_curvature(const std::vector<std::pair<double, double>>& terms, bool reversed, double t)
{
    const auto excess = [&](double x) {
        const double d = reversed ? 1.0 - 2.0 * x : 2.0 * x - 1.0;
        double s = 0.0;
        double power = 1.0;
        for (const auto& [a, b] : terms) {
            s += (a + b * t) * power;
            power *= d;
        }
        return x * (1.0 - x) * s;
    };
    const double h = 1e-4;
    double least = kR * t;
    for (int i = 1; i < 2000; ++i) {
        const double x = i / 2000.0;
        const double second = (excess(x + h) - 2.0 * excess(x) + excess(x - h)) / (h * h);
        least = std::min(least, kR * t + x * (1.0 - x) * second);
    }
    return least;
}

// The regular solution W = 24943.53 J: convex exactly above W / 2R = 1500 K.
TEST(BinaryPolynomialPhaseConvex, RegularSolutionAboveItsCriticalTemperature)
{
    const testing::ScratchDirectory dir;
    read_liquid(liquid_file(dir, "regular.dat", {"2", "1 2 1", "24943.53 0.0", "0"}));
    const double critical = 24943.53 / (2.0 * kR);
    struct Range {
        double low;
        double high;
        bool convex;
    };
    const Range ranges[] = {
        {critical + 0.5, 6000.0, true}, {critical - 0.5, 6000.0, false}, {298.15, 6000.0, false},
        {critical + 0.5, critical + 0.5, true}, {298.15, 298.15, false}, {3000.0, 3000.0, true},
    };
    for (const Range& r : ranges) {
        EXPECT_EQ(binary_polynomial_phase_convex(liquid(), r.low, r.high), r.convex) << r.low << " " << r.high;
    }
    // An attractive solution is convex at every temperature; a phase of no parameters too.
    read_liquid(liquid_file(dir, "attractive.dat", {"2", "1 2 1", "-24943.53 0.0", "0"}));
    EXPECT_TRUE(binary_polynomial_phase_convex(liquid(), 298.15, 6000.0));
    read_liquid(liquid_file(dir, "ideal.dat", {"0"}));
    EXPECT_TRUE(binary_polynomial_phase_convex(liquid(), 298.15, 6000.0));
}

// Three terms linear in T, listed in either order of the constituents: the temperature where the
// gap closes, from the grid, decides the ranges on either side of it.
TEST(BinaryPolynomialPhaseConvex, AgreesWithTheCurvatureOnAGrid)
{
    const testing::ScratchDirectory dir;
    const std::vector<std::pair<double, double>> terms{{30000.0, -4.0}, {9000.0, -1.5}, {-3000.0, 0.5}};
    for (const bool reversed : {false, true}) {
        read_liquid(liquid_file(dir, reversed ? "reversed.dat" : "ordered.dat",
                                {"2", reversed ? "2 1 3" : "1 2 3", "30000.0 -4.0", "9000.0 -1.5", "-3000.0 0.5", "0"}));
        // Concave somewhere at 298.15 K and convex at 6000 K; bisect for the closing temperature.
        ASSERT_LT(least_curvature(terms, reversed, 298.15), 0.0);
        ASSERT_GT(least_curvature(terms, reversed, 6000.0), 0.0);
        double low = 298.15;
        double high = 6000.0;
        while (high - low > 0.01) {
            const double mid = 0.5 * (low + high);
            (least_curvature(terms, reversed, mid) > 0.0 ? high : low) = mid;
        }
        for (const double t : {high + 1.0, 2 * high, 6000.0}) {
            EXPECT_TRUE(binary_polynomial_phase_convex(liquid(), t, 6000.0)) << reversed << " " << t;
        }
        for (const double t : {low - 1.0, 0.5 * low, 298.15}) {
            EXPECT_FALSE(binary_polynomial_phase_convex(liquid(), t, 6000.0)) << reversed << " " << t;
            EXPECT_FALSE(binary_polynomial_phase_convex(liquid(), t, t)) << reversed << " " << t;
        }
        // Both ends convex with the gap inside the range would need another form of T; a range
        // wholly above the closing temperature is convex at its low end as well.
        EXPECT_TRUE(binary_polynomial_phase_convex(liquid(), high + 1.0, high + 1.0));
    }
}

// Terms other than a + b T, and phases not of this form, are not examined.
TEST(BinaryPolynomialPhaseConvex, DeclinesWhatItCannotBound)
{
    const testing::ScratchDirectory dir;
    // A T ln T term in an attractive solution: declined, convex or not; at 0 it is no term.
    read_liquid(liquid_file(dir, "t_ln_t.dat", {"2", "1 2 1", "-24943.53 0.0 1.0", "0"}, "3 1 2 3"));
    EXPECT_FALSE(binary_polynomial_phase_convex(liquid(), 298.15, 6000.0));
    read_liquid(liquid_file(dir, "t_ln_t_zero.dat", {"2", "1 2 1", "-24943.53 0.0 0.0", "0"}, "3 1 2 3"));
    EXPECT_TRUE(binary_polynomial_phase_convex(liquid(), 298.15, 6000.0));
    testing::load("ionic_liquid_compounds.dat");
    for (std::int32_t p = 1; p <= testing::phase_count(); ++p) {
        EXPECT_FALSE(binary_polynomial_phase_convex(p, 298.15, 6000.0)) << p;
    }
    read_liquid(liquid_file(dir, "attractive.dat", {"2", "1 2 1", "-24943.53 0.0", "0"}));
    EXPECT_FALSE(binary_polynomial_phase_convex(liquid(), 0.0, 6000.0));
    EXPECT_FALSE(binary_polynomial_phase_convex(liquid(), 1000.0, 500.0));
}

}  // namespace
}  // namespace qv
