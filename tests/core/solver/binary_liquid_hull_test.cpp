// Fresh equilibria of the binary polynomial liquid with its eight compounds against the lower
// convex hull of the liquid's Gibbs energy curve and the compounds' points, worked out here. At
// many of these points a compound of the first trial assemblage dissolves into the liquid, and
// the trial that holds it must end without costing the answer.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/sweep_systems.hpp"

namespace qv::testing {
namespace {

// G of one mole of atoms at x_B = x: the liquid, A(l) and B(l) at G = 0, with
// L = (-24000 + 4T) + (6000 - 1.5T)(x_A - x_B) + (-2000 + 0.5T)(x_A - x_B)^2 as its data-file gives it.
double liquid_gibbs_energy(double x, double t)
{
    const double rt = kCertificateR * t;
    const double xa = 1.0 - x;
    double mixing = 0.0;
    if (x > 0.0) mixing += x * std::log(x);
    if (xa > 0.0) mixing += xa * std::log(xa);
    const double d = xa - x;
    const double l = (-24000.0 + 4.0 * t) + (6000.0 - 1.5 * t) * d + (-2000.0 + 0.5 * t) * d * d;
    return rt * mixing + xa * x * l;
}

struct HullPoint {
    double x;  // x_B
    double g;  // J per mole of atoms
};

// G of one mole of atoms at x_B = x on the lower convex hull: the least of the chords between
// points on either side (a fine grid of the liquid and every compound).
double hull_gibbs_energy(double x, double t)
{
    std::vector<HullPoint> points;
    constexpr int kGrid = 4000;
    for (int i = 0; i <= kGrid; ++i) {
        const double xi = static_cast<double>(i) / kGrid;
        points.push_back({xi, liquid_gibbs_energy(xi, t)});
    }
    for (const DataConstituent& c : kBinaryLiquid) {
        if (std::string(c.phase) == "GAS" || std::string(c.phase) == "LIQUID") continue;
        const double atoms = c.stoichiometry[0] + c.stoichiometry[1];
        points.push_back({c.stoichiometry[1] / atoms, g_form(t, c.a, c.b, c.c) / atoms});
    }
    double least = 1e300;
    for (const HullPoint& left : points) {
        if (left.x > x) continue;
        for (const HullPoint& right : points) {
            if (right.x < x) continue;
            const double g = right.x == left.x ? std::min(left.g, right.g)
                                               : left.g + (right.g - left.g) * (x - left.x) / (right.x - left.x);
            least = std::min(least, g);
        }
    }
    return least;
}

std::vector<CertifiedConstituent> certified_at(double t)
{
    std::vector<CertifiedConstituent> out;
    for (const DataConstituent& c : kBinaryLiquid) out.push_back({c.phase, c.name, c.stoichiometry, g_form(t, c.a, 0.0, c.c), c.b});
    return out;
}

class BinaryLiquidHull : public ::testing::Test {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_F(BinaryLiquidHull, FreshEquilibriaLieOnTheHull)
{
    start_clean();
    ASSERT_EQ(read_ascii("continuation_binary_liquid.dat"), 0);
    for (const double t : {1050.0, 1150.0, 1300.0, 1450.0, 1650.0}) {
        for (const double x : {0.15, 0.3, 0.45, 0.6, 0.7, 0.85}) {
            const std::string at = "T " + std::to_string(t) + " x_B " + std::to_string(x);
            SCOPED_TRACE(at);
            const double total = 1.0;
            const std::vector<double> amounts = {total * (1.0 - x), total * x};
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            ASSERT_EQ(set_condition("IA", 0, 1, amounts[0]), 0);
            ASSERT_EQ(set_condition("IA", 0, 2, amounts[1]), 0);
            ASSERT_EQ(calculate(), 0);
            expect_certificate(certified_at(t), amounts, t);
            // The gas stays far below activity 1 at these temperatures: the hull is the answer.
            EXPECT_NEAR(result("G", 0, 0), total * hull_gibbs_energy(x, t), 2e-3);
        }
    }
}

}  // namespace
}  // namespace qv::testing
