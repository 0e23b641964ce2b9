// Equilibria of the ordering bcc of order_disorder.dat (BCC_B2, two half sublattices of Fe and Al,
// with BCC_A2 as its disordered partner, and Fe(s)) against the model worked out here: the
// ordered form's Gibbs energy is the partner's at the average composition plus the ordering
// part, minimised over the site fractions. Every result must lie on the common tangent of all
// three: no composition of either form and no site occupation of the ordered one below it.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

constexpr double kR = kCertificateR;

double x_log_x(double v) { return v > 0.0 ? v * std::log(v) : 0.0; }

// The terms every end member shares: 20 T - 5 T lnT.
double common_terms(double t) { return 20.0 * t - 5.0 * t * std::log(t); }

// Per mole of atoms at x_Al = x.
double disordered(double x, double t)
{
    return (1.0 - x) * -1000.0 + x * -2000.0 + common_terms(t) + kR * t * (x_log_x(x) + x_log_x(1.0 - x)) +
           x * (1.0 - x) * (-50000.0 + 10.0 * t);
}

// The ordered form's own sublattice model at Al fractions y1 and y2 on the two half sublattices.
double sublattice_model(double y1, double y2, double t)
{
    const double g = (1.0 - y1) * (1.0 - y2) * -1000.0 + (1.0 - y1) * y2 * -30000.0 + y1 * (1.0 - y2) * -30000.0 +
                     y1 * y2 * -2000.0;
    return g + 0.5 * kR * t * (x_log_x(y1) + x_log_x(1.0 - y1) + x_log_x(y2) + x_log_x(1.0 - y2));
}

// The least ordering part at x: y1 runs over [max(0, 2x - 1), x] (the other half by symmetry),
// scanned and then narrowed by golden sections around the least point.
double ordering(double x, double t)
{
    const double lo = std::max(0.0, 2.0 * x - 1.0);
    const double hi = x;
    const auto f = [&](double y1) { return sublattice_model(y1, 2.0 * x - y1, t); };
    constexpr int kScan = 400;
    int best = 0;
    double least = f(lo);
    for (int k = 1; k <= kScan; ++k) {
        const double v = f(lo + (hi - lo) * k / kScan);
        if (v < least) {
            least = v;
            best = k;
        }
    }
    double a = lo + (hi - lo) * std::max(best - 1, 0) / kScan;
    double b = lo + (hi - lo) * std::min(best + 1, kScan) / kScan;
    for (int i = 0; i < 100; ++i) {
        const double m1 = a + 0.381966 * (b - a);
        const double m2 = a + 0.618034 * (b - a);
        if (f(m1) < f(m2)) {
            b = m2;
        } else {
            a = m1;
        }
    }
    least = std::min(least, f(0.5 * (a + b)));
    return std::min(least - f(x), 0.0);
}

double ordered(double x, double t) { return disordered(x, t) + ordering(x, t); }

double iron(double t) { return 30.0 * t - 6.0 * t * std::log(t); }

struct Case {
    double t;
    double iron_amount;
    double aluminium_amount;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.t << " K, Fe " << c.iron_amount << ", Al " << c.aluminium_amount; }

class OrderDisorderEquilibria : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { close_all_units(); }
};

// The result in store passes: G = sum n mu, nothing below the tangent of the potentials, and a
// single bcc phase at the lower of its two forms.
void expect_on_the_common_tangent(const Case& c)
{
    SCOPED_TRACE(::testing::PrintToString(c));
    const double rt = kR * c.t;
    const double mu_fe = result("MU", 0, 1);
    const double mu_al = result("MU", 0, 2);
    const double g = result("G", 0, 0);
    const double total = c.iron_amount + c.aluminium_amount;
    EXPECT_NEAR(g, c.iron_amount * mu_fe + c.aluminium_amount * mu_al, 1e-8 * std::fabs(g));

    // Nothing below the tangent: together with G = sum n mu, G is the least the file allows.
    const double tolerance = kCertificatePotential * rt;
    EXPECT_GE(iron(c.t) - mu_fe, -tolerance) << "Fe(s)";
    double lowest_disordered = 1e300;
    double lowest_ordered = 1e300;
    constexpr int kGrid = 2000;
    for (int i = 1; i < kGrid; ++i) {
        const double x = static_cast<double>(i) / kGrid;
        const double plane = (1.0 - x) * mu_fe + x * mu_al;
        lowest_disordered = std::min(lowest_disordered, disordered(x, c.t) - plane);
        lowest_ordered = std::min(lowest_ordered, ordered(x, c.t) - plane);
    }
    EXPECT_GE(lowest_disordered, -tolerance) << "BCC_A2";
    EXPECT_GE(lowest_ordered, -tolerance) << "BCC_B2";

    const double x = c.aluminium_amount / total;
    const double bcc = std::min(disordered(x, c.t), ordered(x, c.t));
    if (result("A", phase_index("Fe(s)"), 0) == 0.0) {
        EXPECT_NEAR(g, total * bcc, 1e-7 * std::fabs(g));
    }
}

void set_point(const Case& c)
{
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, c.iron_amount), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, c.aluminium_amount), 0);
}

TEST_P(OrderDisorderEquilibria, LieOnTheCommonTangentOfBothFormsAndIron)
{
    const Case& c = GetParam();
    start_clean();
    ASSERT_EQ(read_ascii("order_disorder.dat"), 0);
    set_point(c);
    ASSERT_EQ(calculate(), 0);
    expect_on_the_common_tangent(c);
}

// A continuation starts from the previous result: from the disordered form above the ordering
// temperature down into the ordered range, and across the compositions, where the ordered
// form is absent at the start of every point and must still be found.
TEST(OrderDisorderContinuations, EveryPointOfASweepLiesOnTheCommonTangent)
{
    start_clean();
    ASSERT_EQ(read_ascii("order_disorder.dat"), 0);
    for (int i = 0; i <= 30; ++i) {
        const Case c{3600.0 - 100.0 * i, 0.9, 0.8};
        set_point(c);
        ASSERT_EQ(calculate(i > 0), 0) << c.t;
        expect_on_the_common_tangent(c);
    }
    for (int i = 0; i <= 30; ++i) {
        const Case c{900.0, 1.55 - 0.05 * i, 0.05 + 0.05 * i};
        set_point(c);
        ASSERT_EQ(calculate(true), 0) << c.iron_amount;
        expect_on_the_common_tangent(c);
    }
}

// The heat capacity per mole of atoms at x: 5 J/K from the -5 T lnT every end member shares (the
// mixing and excess terms are linear in T), and, while the ordered form orders, what its order
// parameter adds as it moves with T. With F(y1) = sublattice_model(y1, 2x - y1) at the least
// point F_y = 0, the relaxed G(T) has G'' = F_TT - F_yT^2 / F_yy, so the ordering adds
// T F_yT^2 / F_yy. The form orders while F_yy < 0 at the disordered point y1 = x.
double heat_capacity(double x, double t)
{
    // End members Fe:Fe, Fe:Al and Al:Fe, Al:Al of sublattice_model.
    constexpr double g_fe = -1000.0;
    constexpr double g_mixed = -30000.0;
    constexpr double g_al = -2000.0;
    constexpr double exchange = g_fe - 2.0 * g_mixed + g_al;  // along y2 = 2x - y1: g'' = -2 exchange
    const auto ideal = [&](double y1) {
        const double y2 = 2.0 * x - y1;
        return 0.5 * kR * t * (1.0 / (y1 * (1.0 - y1)) + 1.0 / (y2 * (1.0 - y2)));
    };
    if (ideal(x) - 2.0 * exchange >= 0.0) return 5.0;
    const auto ordering_entropy_slope = [&](double y1) {
        const double y2 = 2.0 * x - y1;
        return 0.5 * kR * (std::log(y1 / (1.0 - y1)) - std::log(y2 / (1.0 - y2)));
    };
    // F_y = (g'(y1) along the join) + T F_yT, negative towards y1 = 0, positive just below x.
    const auto slope = [&](double y1) {
        const double y2 = 2.0 * x - y1;
        const auto h = [&](double y) { return (1.0 - y) * (g_mixed - g_fe) + y * (g_al - g_mixed); };
        const double dg = h(y2) - h(y1);
        return dg + t * ordering_entropy_slope(y1);
    };
    double lo = std::max(0.0, 2.0 * x - 1.0);
    double hi = x * (1.0 - 1e-12);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (slope(mid) < 0.0 ? lo : hi) = mid;
    }
    const double y1 = 0.5 * (lo + hi);
    const double f_yt = ordering_entropy_slope(y1);
    return 5.0 + t * f_yt * f_yt / (ideal(y1) - 2.0 * exchange);
}

struct HeatCapacityCase {
    double t;          // K
    double tolerance;  // relative
};

class OrderDisorderHeatCapacity : public ::testing::TestWithParam<HeatCapacityCase> {
protected:
    void TearDown() override { close_all_units(); }
};

// At x_Al = 0.0912 the ordered bcc orders below about 1136.8 K, the order parameter falling to 0
// there. Just below it the form's curvature along the order parameter is a few thousandths of
// ideal mixing's, and the relaxations behind the stencil of the reported Cp settle slowly; ended
// early they left Cp up to a fifth low and scattered by a kelvin. Above it Cp is 5 J/K.
// Within a kelvin of it the curvature falls towards 0 and the relaxations, moving the order
// parameter by a steady amount each update, stopped at their update limit: Cp came out 0.4 % low
// 1 K below and 3 % low 0.5 K below. There the centre, the minimiser's own state, settles only
// to its tolerance along the flat order parameter, which leaves 1-2e-4.
TEST_P(OrderDisorderHeatCapacity, IsThatOfTheRelaxedOrdering)
{
    const HeatCapacityCase& h = GetParam();
    const Case c{h.t, 0.90876466806820144, 0.091235331931798572};
    start_clean();
    ASSERT_EQ(read_ascii("order_disorder.dat"), 0);
    set_point(c);
    ASSERT_EQ(calculate(), 0);
    expect_on_the_common_tangent(c);
    ASSERT_EQ(result("A", phase_index("Fe(s)"), 0), 0.0) << "the bcc alone";
    const double total = c.iron_amount + c.aluminium_amount;
    const double expected = total * heat_capacity(c.aluminium_amount / total, c.t);
    EXPECT_NEAR(result("CP", 0, 0), expected, h.tolerance * expected) << c.t;
}

// 1137 K lies just above the ordering, its stencil's lowest point 0.004 K above it.
INSTANTIATE_TEST_SUITE_P(Temperatures, OrderDisorderHeatCapacity,
                         ::testing::Values(HeatCapacityCase{1100.0, 1e-4}, HeatCapacityCase{1130.0, 1e-4},
                                           HeatCapacityCase{1133.25, 1e-4}, HeatCapacityCase{1133.79, 1e-4},
                                           HeatCapacityCase{1134.0, 1e-4}, HeatCapacityCase{1135.0, 1e-4},
                                           HeatCapacityCase{1135.8, 2e-4}, HeatCapacityCase{1136.3, 2e-4},
                                           HeatCapacityCase{1137.0, 1e-4}, HeatCapacityCase{1140.0, 1e-4},
                                           HeatCapacityCase{1200.0, 1e-4}));

// The first two order fully at x = 0.5 (the disordered form is 8 to 10 kJ higher); 641 K and
// 1340 K order off the equiatomic composition; 3600 K lies above the ordering; the last ones run
// into Fe(s) on the iron side and across the compositions at 900 K.
INSTANTIATE_TEST_SUITE_P(Points, OrderDisorderEquilibria,
                         ::testing::Values(Case{800.0, 0.5, 0.5}, Case{1000.0, 0.5, 0.5},
                                           Case{641.173198, 0.62818139949185248, 0.89558148025832218},
                                           Case{1340.603688, 0.987659, 0.868482}, Case{3600.0, 0.987659, 0.868482},
                                           Case{2082.48357, 0.84101091250593929, 0.92228425021274085},
                                           Case{700.0, 1.6, 0.1}, Case{900.0, 1.2, 0.3}, Case{900.0, 0.9, 0.6},
                                           Case{900.0, 0.3, 1.2}, Case{900.0, 0.1, 1.4}, Case{1500.0, 0.45, 0.55}));

}  // namespace
}  // namespace qv::testing
