// Defect model: the pure ends, the reference composition, the defect fractions as roots of their
// quadratic, and iterations that cannot succeed ending in a failure instead of running on.
#include "models/bdef_model.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/model_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

constexpr double kC = 4.0;    // scale of the deviation
constexpr double kE = 0.5;    // factor of the defect energy
constexpr double kX0 = 0.48;  // reference composition
constexpr double kA = 3.0;    // defect energies / RT
constexpr double kB = 5.0;
constexpr double kG3 = -1.1;  // the reference compound's G / RT

// A defect phase with the data above and defect energies a and b (over RT).
int add_defect_phase(double a, double b)
{
    reset_model_records();
    set_state(1000.0);
    const int p = add_phase(" BDEF ", 3);
    const int f = phase_table.first_constituent[p];
    equilibrium_results.standard_potential[f] = -0.7;
    equilibrium_results.standard_potential[f + 1] = -0.9;
    equilibrium_results.standard_potential[f + 2] = kG3;
    loaded_system.species_thermo_data.bdef_phase_value(p, 1) = kC;
    loaded_system.species_thermo_data.bdef_phase_value(p, 2) = kE;
    loaded_system.species_thermo_data.bdef_phase_value(p, 3) = kX0;
    add_parameter(p, 1, {2}, {a});
    add_parameter(p, 1, {2}, {b});
    for (int i = 1; i <= 3; ++i) bdef_start_fractions.fraction(p, i) = 0.01;
    return p;
}

class DefectModel : public ::testing::Test {
protected:
    void SetUp() override { p_ = add_defect_phase(kA, kB); }
    int p_ = 0;
};

// The root in (0, 1) of y (y + t) = K (1 - y)(1 - y - t): (1 - K) y^2 + (t + K (2 - t)) y - K (1 - t) = 0.
double defect_root(double t, double k)
{
    const double a = 1.0 - k;
    const double b = t + k * (2.0 - t);
    const double c = -k * (1.0 - t);
    const double q = -0.5 * (b + std::copysign(std::sqrt(b * b - 4.0 * a * c), b));
    const double r1 = q / a;
    const double r2 = c / q;
    return r1 > 0.0 && r1 < 1.0 && r1 + t > 0.0 && r1 + t < 1.0 ? r1 : r2;
}

// y ln y + (1 - y) ln(1 - y) + y e of one defect kind.
double defect_energy(double y, double energy) { return y * (std::log(y) + energy) + (1.0 - y) * std::log(1.0 - y); }

// Molar Gibbs energy / RT of the phase at x2, from the closed-form fractions.
double molar_gibbs(double x2, double a = kA, double b = kB)
{
    const double k = std::exp(-(a + b));
    const double d = kC * (x2 - kX0);
    const double y3 = std::sqrt(k) / (1.0 + std::sqrt(k));
    const double f = -2.0 * defect_energy(y3, 0.0) - y3 * (a + b) + defect_energy(defect_root(d, k), a) +
                     defect_energy(defect_root(-d, k), b);
    return kG3 + kE * f / kC;
}

TEST_F(DefectModel, PureEndsGetTheLargeValueAndKeepTheStoredFractions)
{
    for (const auto& n : {std::vector<double>{1.0, 0.0}, std::vector<double>{0.0, 1.0}}) {
        const PhaseValues v = evaluate_phase(p_, n);
        ASSERT_EQ(v.status, ModelStatus::ok);
        const int f = phase_table.first_constituent[p_];
        // The caller adds the standard part (and no logarithm at a zero fraction).
        EXPECT_DOUBLE_EQ(v.mu[0], 100000.0 + equilibrium_results.standard_potential[f]);
        EXPECT_DOUBLE_EQ(v.mu[1], 100000.0 + equilibrium_results.standard_potential[f + 1]);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(bdef_start_fractions.fraction(p_, i), 0.01);
    }
}

// From |x2 - x0| = 1/c on neither defect kind can carry the deviation: the phase does not extend
// there, as at its pure ends, rather than taking limiting slopes whose G is flat in x2 while its
// potentials are not.
TEST_F(DefectModel, CompositionsOutsideTheDefectRangeGetTheLargeValue)
{
    for (double x2 : {0.05, kX0 - 1.0 / kC, 0.2, kX0 + 1.0 / kC, 0.95}) {
        const PhaseValues v = evaluate_phase(p_, {1.0 - x2, x2});
        ASSERT_EQ(v.status, ModelStatus::ok);
        const int f = phase_table.first_constituent[p_];
        EXPECT_DOUBLE_EQ(v.mu[0], 100000.0 + equilibrium_results.standard_potential[f] + std::log(1.0 - x2)) << x2;
        EXPECT_DOUBLE_EQ(v.mu[1], 100000.0 + equilibrium_results.standard_potential[f + 1] + std::log(x2)) << x2;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(bdef_start_fractions.fraction(p_, i), 0.01);
    }
}

// At x2 = x0 both defect kinds have the intrinsic fraction sqrt(K)/(1 + sqrt(K)), F = 0, and the
// slope is e (b - a)/2.
TEST_F(DefectModel, ReferenceCompositionHasTheCompoundEnergyAndTheLimitingSlope)
{
    const PhaseValues v = evaluate_phase(p_, {1.0 - kX0, kX0});
    const double slope = kE * (kB - kA) / 2.0;
    EXPECT_NEAR(v.mu[0], kG3 - kX0 * slope, 1e-12);
    EXPECT_NEAR(v.mu[1], kG3 + (1.0 - kX0) * slope, 1e-12);
    const double root = std::exp(-(kA + kB) / 2.0);
    const double y = root / (1.0 + root);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(bdef_start_fractions.fraction(p_, i), y, 1e-15) << i;
}

// Off the reference the potentials are G -/+ the slope of the closed-form molar Gibbs energy.
TEST_F(DefectModel, PotentialsFollowTheClosedFormGibbsEnergy)
{
    for (double x2 : {0.3, 0.45, 0.5, 0.6, 0.7}) {
        const PhaseValues v = evaluate_phase(p_, {1.0 - x2, x2});
        const double h = 1e-6;
        const double slope = (molar_gibbs(x2 + h) - molar_gibbs(x2 - h)) / (2.0 * h);
        const double g = molar_gibbs(x2);
        EXPECT_NEAR(v.mu[0], g - x2 * slope, 1e-7) << x2;
        EXPECT_NEAR(v.mu[1], g + (1.0 - x2) * slope, 1e-7) << x2;
        const double k = std::exp(-(kA + kB));
        EXPECT_NEAR(bdef_start_fractions.fraction(p_, 1), defect_root(kC * (x2 - kX0), k), 1e-13) << x2;
    }
}

// With strong defect energies (K = 1e-11) the fraction of the kind the deviation feeds, iterated on
// its own, runs its partner through zero from |d| = 0.6 on; the phase still follows its closed
// form there and next to the edges of its range (|d| = 1 - 4e-5).
TEST(DefectModelStrong, PotentialsFollowTheClosedFormFarFromTheReference)
{
    constexpr double a = 9.0;
    constexpr double b = 16.3;
    const int p = add_defect_phase(a, b);
    for (double x2 : {0.23001, 0.25, 0.3, 0.65, 0.7, 0.72999}) {
        const PhaseValues v = evaluate_phase(p, {1.0 - x2, x2});
        const double h = 1e-8;
        const double slope = (molar_gibbs(x2 + h, a, b) - molar_gibbs(x2 - h, a, b)) / (2.0 * h);
        const double g = molar_gibbs(x2, a, b);
        EXPECT_NEAR(v.mu[0], g - x2 * slope, 1e-6) << x2;
        EXPECT_NEAR(v.mu[1], g + (1.0 - x2) * slope, 1e-6) << x2;
    }
}

// The slope in x2 of the closed-form molar Gibbs energy / RT: e (L2 - L1) / 2, L the defect
// kinds' ln(y / (1 - y)) + energy.
double molar_slope(double x2, double a, double b)
{
    const double k = std::exp(-(a + b));
    const double d = kC * (x2 - kX0);
    const double y1 = defect_root(d, k);
    const double y2 = defect_root(-d, k);
    return kE * ((std::log(y2 / (1.0 - y2)) + b) - (std::log(y1 / (1.0 - y1)) + a)) / 2.0;
}

// From |d| = 0.985 on the small fraction's steps shrink with 1 - y - t and outrun the
// iteration's bound from any start; the phase still follows its closed form there, on both sides
// and after a start kept at the reference composition.
TEST_F(DefectModel, PotentialsFollowTheClosedFormNextToTheEdges)
{
    for (double d : {0.99, 0.999, -0.99, -0.9995}) {
        evaluate_phase(p_, {1.0 - kX0, kX0});
        const double x2 = kX0 + d / kC;
        const PhaseValues v = evaluate_phase(p_, {1.0 - x2, x2});
        const double g = molar_gibbs(x2);
        const double slope = molar_slope(x2, kA, kB);
        EXPECT_NEAR(v.mu[0], g - x2 * slope, 1e-9) << d;
        EXPECT_NEAR(v.mu[1], g + (1.0 - x2) * slope, 1e-9) << d;
        const double small = defect_root(std::fabs(d), std::exp(-(kA + kB)));
        EXPECT_NEAR(bdef_start_fractions.fraction(p_, d > 0.0 ? 1 : 2), small, 1e-12 * small) << d;
    }
}

// Next to the edges the small fraction's corrections shrink with 1 - |d| while the iteration's
// test does not, and the start kept from a composition close by once passed for the root: at
// 1 - |d| = 4e-12, 1e-3 of it away, the potentials at x2 followed that composition, 1e-4 off those
// of x2 evaluated afresh. Whatever was evaluated before, they are x2's own.
TEST_F(DefectModel, PotentialsNextToTheEdgesKeepNoTraceOfTheCompositionBefore)
{
    const auto fresh = [&](double x2) {
        for (int i = 1; i <= 3; ++i) bdef_start_fractions.fraction(p_, i) = 0.01;
        return evaluate_phase(p_, {1.0 - x2, x2});
    };
    for (double w : {4e-12, 1e-9, 1e-7, 1e-5, 5e-4}) {
        for (double side : {-1.0, 1.0}) {
            const double x2 = kX0 + side * (1.0 - w) / kC;
            const PhaseValues alone = fresh(x2);
            for (double neighbour : {1.0 + 1e-3, 1.0 - 1e-3}) {
                const double before = kX0 + side * (1.0 - w * neighbour) / kC;
                (void)fresh(before);
                const PhaseValues after = evaluate_phase(p_, {1.0 - x2, x2});
                EXPECT_NEAR(after.mu[0], alone.mu[0], 1e-11) << w << " " << side << " " << neighbour;
                EXPECT_NEAR(after.mu[1], alone.mu[1], 1e-11) << w << " " << side << " " << neighbour;
            }
        }
    }
}

// The curvature the minimiser's step takes is the derivative of the closed-form slope in x2 (a
// central difference), near the reference where it is far above ideal mixing's and far off it;
// the phase's amounts, not its fractions, are given. Where the phase does not extend it is 0.
TEST(DefectCurvature, IsTheDerivativeOfTheClosedFormSlope)
{
    struct Case {
        double a, b, x2, h;
    };
    for (const Case& c : {Case{kA, kB, kX0, 1e-6}, Case{kA, kB, 0.47, 1e-6}, Case{kA, kB, 0.3, 1e-6}, Case{kA, kB, 0.7, 1e-6},
                          Case{9.0, 16.3, kX0, 1e-9}, Case{9.0, 16.3, 0.4815, 1e-9}, Case{9.0, 16.3, 0.6, 1e-7}}) {
        const int p = add_defect_phase(c.a, c.b);
        const double expected = (molar_slope(c.x2 + c.h, c.a, c.b) - molar_slope(c.x2 - c.h, c.a, c.b)) / (2.0 * c.h);
        const double n = 2.5;
        EXPECT_NEAR(bdef_composition_curvature(default_model_records(), p, n * (1.0 - c.x2), n * c.x2), expected, 1e-4 * expected)
            << c.a << " " << c.x2;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(bdef_start_fractions.fraction(p, i), 0.01);
    }
    const int p = add_defect_phase(kA, kB);
    for (const auto& n : {std::vector<double>{1.0, 0.0}, std::vector<double>{0.0, 1.0},
                          std::vector<double>{1.0 - (kX0 + 1.0 / kC), kX0 + 1.0 / kC}, std::vector<double>{0.9, 0.1}}) {
        EXPECT_EQ(bdef_composition_curvature(default_model_records(), p, n[0], n[1]), 0.0) << n[1];
    }
}

TEST(DefectFraction, ConvergesToTheRootFromAnyStart)
{
    for (double t : {-0.6, -0.1, 0.0, 0.2, 0.9}) {
        for (double k : {1e-8, 1e-4, 0.3}) {
            for (double start : {0.01, 0.5, 0.95, 2.0}) {
                const double y = solve_bdef_defect_fraction(t, k, start);
                EXPECT_NEAR(y, defect_root(t, k), 1e-13 * defect_root(t, k) + 1e-300) << t << " " << k << " " << start;
            }
        }
    }
}

// No fraction in (0, 1) solves the law for |t| >= 1: the result is the failure value 0,
// reached within the iteration's bound, also where the steps settle next to 1 without a root.
TEST(DefectFraction, HopelessIterationsFail)
{
    EXPECT_EQ(solve_bdef_defect_fraction(1.5, 0.1, 0.5), 0.0);
    EXPECT_EQ(solve_bdef_defect_fraction(-1.2, 0.1, 0.5), 0.0);
    EXPECT_EQ(solve_bdef_defect_fraction(-1.0, 0.1, 0.5), 0.0);
    EXPECT_EQ(solve_bdef_defect_fraction(0.2, 0.0, 0.3), 0.0);  // K = 0: y falls towards 0
}

// Next to 1 the steps shrink with 1 - y: from 0.99995 towards the root 0.9999333 they move by
// about 1.25e-9 each, far more steps than the bound allows, so the iteration ends as a failure
// instead of running on.
TEST(DefectFraction, CrawlingIterationEndsAtItsBound)
{
    EXPECT_EQ(solve_bdef_defect_fraction(-0.9999, 0.5, 0.5), 0.0);
}

}  // namespace
}  // namespace qv
