// Equilibria of a cell-model slag with lime, of a defect compound beside a pure end and of a
// dilute solution of interaction coefficients with its solute's solid, over sweeps of
// composition: solubilities against their closed forms and every state against the certificate.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::expect_certificate;
using testing::load;
using testing::read_certified_state;
using testing::set_condition;
using testing::set_incoming_amounts;

using Constituent = testing::CertifiedConstituent;
using State = testing::CertifiedState;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

// CaO and FeO cells of one oxygen anion (one cation and one anion per formula unit) and lime,
// in the oxides as components: G(CaO, slag) = -600000 J, G(FeO) = -250000 J,
// G(CaO(s)) = -620000 + 20 T J.
const std::vector<Constituent> kLimeSlag = {{"SLAG", "CaO", {1.0, 0.0}, -600000.0},
                                            {"SLAG", "FeO", {0.0, 1.0}, -250000.0},
                                            {"CaO(s)", "CaO(s)", {1.0, 0.0}, -620000.0, 20.0}};

// The slag file with the pair's formation energy W (J), written to `scratch`.
std::string lime_slag_with(double w, const testing::ScratchDirectory& scratch)
{
    testing::Lines lines = testing::lines_of("lime_slag.dat");
    testing::replace("1 2 0 -5000.0 0.0", "1 2 0 " + std::to_string(w) + " 0.0")(&lines);
    const std::string path = scratch.file("slag.dat");
    std::ofstream(path) << testing::joined(lines);
    return path;
}

// Lime fraction z of 1 mol of oxides at 800 K; returns the slag's CaO fraction.
double lime_slag_at(double z, const std::vector<double>& input)
{
    set_incoming_amounts(input);
    EXPECT_EQ(set_condition("T", 0, 0, 800.0), 0);
    EXPECT_EQ(calculate(), 0) << z;
    const State s = read_certified_state(kLimeSlag);
    expect_certificate(kLimeSlag, input, 800.0);
    return s.amount[0] / (s.amount[0] + s.amount[1]);
}

// Without a formation energy the cells are random and the slag ideal: lime saturates it at
// x = exp((G(CaO(s)) - G(CaO, slag)) / RT) = exp(-4000 / (800 R)).
TEST(CellSlagEquilibria, IdealCellsSaturateAtTheClosedFormFraction)
{
    testing::ScratchDirectory scratch;
    testing::start_clean();
    ASSERT_EQ(testing::read_file(lime_slag_with(0.0, scratch), false), 0);
    const double saturation = std::exp(-4000.0 / (kR * 800.0));
    for (double z : {0.3, 0.5, 0.6, 0.75, 0.9}) {
        const double x = lime_slag_at(z, {z, 1.0 - z});
        if (z < saturation) {
            EXPECT_NEAR(x, z, 1e-9) << z;
        } else {
            EXPECT_NEAR(x, saturation, 1e-8) << z;
        }
    }
}

// Mixed cells formed with -5000 J hold more lime in the slag than random ones; the sweep crosses
// the saturation and every state passes the certificate.
TEST(CellSlagEquilibria, AttractiveCellsDissolveMoreLime)
{
    load("lime_slag.dat");
    const double ideal = std::exp(-4000.0 / (kR * 800.0));
    double saturated = 0.0;
    for (double z : {0.3, 0.55, 0.65, 0.8, 0.95}) {
        const double x = lime_slag_at(z, {2.0 * z, 2.0 * (1.0 - z)});
        if (x < z - 1e-6) saturated = x;
    }
    ASSERT_GT(saturated, 0.0) << "lime never saturated the slag";
    EXPECT_GT(saturated, ideal + 0.01);
}

// B dissolves in A with ln gamma0 = 10000 / RT and epsilon = -20000 / RT (order 2, indexes 2 2):
// ln gamma_B = ln gamma0 + epsilon x - epsilon x^2 / 2. B(s) (G = -8000 J) saturates the liquid
// where ln x + ln gamma_B = -8000 / RT.
const std::vector<Constituent> kDilute = {{"LIQUID", "A(l)", {1.0, 0.0}},
                                          {"LIQUID", "B(l)", {0.0, 1.0}},
                                          {"B(s)", "B(s)", {0.0, 1.0}, -8000.0}};

double dilute_solubility(double t)
{
    const double rt = kR * t;
    const double g0 = 10000.0 / rt;
    const double e = -20000.0 / rt;
    const auto excess = [&](double x) { return std::log(x) + g0 + e * x - e * x * x / 2.0 + 8000.0 / rt; };
    double lo = 1e-12;
    double hi = 1.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (excess(mid) < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST(DiluteSolutionEquilibria, SolubilityFollowsTheInteractionCoefficients)
{
    load("dilute_solution.dat");
    for (double t : {900.0, 1100.0}) {
        const double solubility = dilute_solubility(t);
        for (double z : {0.02, 0.5 * solubility, 1.5 * solubility, 0.4}) {
            const std::vector<double> input = {1.0 - z, z};
            set_incoming_amounts(input);
            ASSERT_EQ(set_condition("T", 0, 0, t), 0);
            ASSERT_EQ(calculate(), 0) << t << " " << z;
            const State s = read_certified_state(kDilute);
            const double x = s.amount[1] / (s.amount[0] + s.amount[1]);
            EXPECT_NEAR(x, std::min(z, solubility), 1e-8) << t << " " << z;
            expect_certificate(kDilute, input, t);
        }
    }
}

// A defect compound of A and B (scale c = 4, factor e = 1, reference x0 = 0.5, defect energies
// a = 30000 J and b = 50000 J; every member at -10000 J) beside A(s) at -4000 J, 1000 K. With the
// defect fractions from their quadratics the molar Gibbs energy is G3 + e F / c, and A(s)
// coexists where mu_A = G - x2 dG/dx2 equals its energy.
const std::vector<Constituent> kDefect = {{"DEFECT", "A(d)", {1.0, 0.0}, -10000.0},
                                          {"DEFECT", "B(d)", {0.0, 1.0}, -10000.0},
                                          {"A(s)", "A(s)", {1.0, 0.0}, -4000.0}};

double defect_root(double t, double k)
{
    const double a = 1.0 - k;
    const double b = t + k * (2.0 - t);
    const double c = -k * (1.0 - t);
    const double q = -0.5 * (b + std::copysign(std::sqrt(b * b - 4.0 * a * c), b));
    const double r = q / a;
    return r > 0.0 && r < 1.0 && r + t > 0.0 && r + t < 1.0 ? r : c / q;
}

// mu_A / RT of the defect compound at x2.
double defect_potential_a(double x2, double t)
{
    const double rt = kR * t;
    const double a = 30000.0 / rt;
    const double b = 50000.0 / rt;
    const double k = std::exp(-(a + b));
    const auto molar = [&](double x) {
        const double d = 4.0 * (x - 0.5);
        const double y3 = std::sqrt(k) / (1.0 + std::sqrt(k));
        const auto kind = [](double y, double e) { return y * (std::log(y) + e) + (1.0 - y) * std::log(1.0 - y); };
        const double f = -2.0 * kind(y3, 0.0) - y3 * (a + b) + kind(defect_root(d, k), a) + kind(defect_root(-d, k), b);
        return -10000.0 / rt + f / 4.0;
    };
    const double h = 1e-7;
    return molar(x2) - x2 * (molar(x2 + h) - molar(x2 - h)) / (2.0 * h);
}

TEST(DefectCompoundEquilibria, PureEndSaturatesTheCompoundWhereThePotentialsMeet)
{
    load("defect_compound.dat");
    const double t = 1000.0;
    // mu_A falls as x2 grows; bisect where it meets A(s) on the A-rich side of the reference.
    double lo = 0.5 - 0.2499;
    double hi = 0.5;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (defect_potential_a(mid, t) > -4000.0 / (kR * t) ? lo : hi) = mid;
    }
    const double boundary = 0.5 * (lo + hi);
    ASSERT_GT(boundary, 0.3);
    for (double z : {0.3, 0.4, boundary + 0.01, 0.5, 0.6}) {
        const std::vector<double> input = {1.0 - z, z};
        set_incoming_amounts(input);
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        ASSERT_EQ(calculate(), 0) << z;
        const State s = read_certified_state(kDefect);
        const double x2 = s.amount[1] / (s.amount[0] + s.amount[1]);
        EXPECT_NEAR(x2, std::max(z, boundary), 1e-7) << z;
        EXPECT_EQ(s.amount[2] > 0.0, z < boundary) << z;
        expect_certificate(kDefect, input, t);
    }
}

}  // namespace
}  // namespace qv
