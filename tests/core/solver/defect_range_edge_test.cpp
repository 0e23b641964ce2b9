// A defect compound (defect_compound.dat: DEFECT of A and B around x_B = 0.5, c = 4, e = 1, defect
// energies 30000 and 50000 J, range 0.25 < x_B < 0.75, beside pure A(s) at -4000 J) at and near
// the edges of its range. Where A(s) may form, the phase sits inside its range where its A has the
// potential of A(s) and A(s) takes the rest; with A(s) eliminated it holds what came in. The
// Gibbs energies are worked out by hand from the closed-form defect fractions (the roots of their
// quadratic) and compared with the calculation, which must also pass the certificate.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

constexpr double kScale = 4.0;         // c
constexpr double kFactor = 1.0;        // e
constexpr double kReference = 0.5;     // x0
constexpr double kFirstEnergy = 30000.0;   // J, the defect kind of the first parameter
constexpr double kSecondEnergy = 50000.0;  // J
constexpr double kCompound = -10000.0;     // J/mol, G of AB (and of A(d), B(d))
constexpr double kSolid = -4000.0;         // J/mol, G of A(s)

// The root of y (y + t) = K (1 - y)(1 - y - t) with y and y + t in (0, 1), and 1 - y.
struct Root {
    double y = 0.0;
    double rest = 1.0;
};

Root defect_root(double t, double k)
{
    // The large root is the small one of -t plus |t|; taken directly it keeps no digits near
    // t = -1 when K is small.
    if (t < 0.0) {
        const Root small = defect_root(-t, k);
        return {small.y - t, (1.0 + t) - small.y};
    }
    const double a = 1.0 - k;
    const double b = t + k * (2.0 - t);
    const double c = -k * (1.0 - t);
    const double q = -0.5 * (b + std::copysign(std::sqrt(b * b - 4.0 * a * c), b));
    const double low = std::max(0.0, -t);
    const double high = std::min(1.0, 1.0 - t);
    const double r = q / a > low && q / a < high ? q / a : c / q;
    return {r, 1.0 - r};
}

// The molar Gibbs energy of the phase over RT at x_B = x and its slope in x.
struct Molar {
    double g = 0.0;
    double slope = 0.0;
};

Molar defect_phase(double x, double t, double compound = kCompound)
{
    const double rt = kCertificateR * t;
    const double a = kFirstEnergy / rt;
    const double b = kSecondEnergy / rt;
    const double k = std::exp(-(a + b));
    const double d = kScale * (x - kReference);
    const Root y1 = defect_root(d, k);
    const Root y2 = defect_root(-d, k);
    const double y3 = std::sqrt(k) / (1.0 + std::sqrt(k));
    const auto term = [](const Root& y, double energy) {
        return y.y * (std::log(y.y) + energy) + y.rest * std::log(y.rest);
    };
    const double f =
        -2.0 * (y3 * std::log(y3) + (1.0 - y3) * std::log(1.0 - y3)) - y3 * (a + b) + term(y1, a) + term(y2, b);
    const double l1 = std::log(y1.y) + a - std::log(y1.rest);
    const double l2 = std::log(y2.y) + b - std::log(y2.rest);
    return {compound / rt + kFactor * f / kScale, kFactor * (l2 - l1) / 2.0};
}

// The equilibrium G (J) of the incoming A and B: the phase alone at their composition, or, where
// its A lies above A(s) there and A(s) may form, the phase at the composition where its A has the
// potential of A(s) (by bisection: that potential falls as x_B grows) and A(s) with the rest.
double equilibrium_gibbs(double t, double a, double b, bool solid_forms, double compound = kCompound)
{
    const double rt = kCertificateR * t;
    const auto potential_a = [&](double x) {
        const Molar m = defect_phase(x, t, compound);
        return m.g - x * m.slope;
    };
    const double x_in = b / (a + b);
    if (!solid_forms || potential_a(x_in) <= kSolid / rt) return (a + b) * defect_phase(x_in, t, compound).g * rt;
    double low = std::max(x_in, kReference - 1.0 / kScale);
    double high = kReference + 1.0 / kScale;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (low + high);
        (potential_a(mid) > kSolid / rt ? low : high) = mid;
    }
    const double x = 0.5 * (low + high);
    const double phase = b / x;
    return phase * defect_phase(x, t, compound).g * rt + (a + b - phase) * kSolid;
}

// Nothing below the plane of the potentials mu: A(s), or the phase on a grid of `steps` over its
// range up to |d| = 0.95, where the closed-form roots still keep their digits (beyond, 1 - y of
// the large root does not at 290 K).
void expect_nothing_below_plane(const std::vector<double>& mu, double t, int steps, double compound = kCompound)
{
    const double rt = kCertificateR * t;
    EXPECT_GE(kSolid, mu[0] - kCertificatePotential * rt);
    constexpr double kSpan = 0.95 / kScale;
    for (int i = 0; i <= steps; ++i) {
        const double x = kReference - kSpan + 2.0 * kSpan * i / steps;
        const double plane = (1.0 - x) * mu[0] + x * mu[1];
        EXPECT_GE(defect_phase(x, t, compound).g * rt, plane - kCertificatePotential * rt) << "x_B " << x;
    }
}

struct EdgeCase {
    FileState state;
    bool solid_forms;  // A(s) entered, else eliminated
};

class DefectRangeEdge : public ::testing::TestWithParam<EdgeCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(DefectRangeEdge, FindsTheEquilibriumInsideTheRange)
{
    const EdgeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load_state(c.state));
    if (!c.solid_forms) {
        std::int32_t solid = phase_index("A(s)");
        std::int32_t info = 0;
        TQCSP(&solid, "ELIMINATED", 10, &info);
        ASSERT_EQ(info, 0);
    }
    ASSERT_EQ(calculate(), 0);
    const double a = c.state.amounts[0];
    const double b = c.state.amounts[1];
    const double t = c.state.t;
    const double rt = kCertificateR * t;
    const double expected = equilibrium_gibbs(t, a, b, c.solid_forms);
    EXPECT_NEAR(result("G"), expected, 1e-6 * rt * (a + b));
    if (c.solid_forms) {
        expect_general_certificate({a, b}, t);
    } else {
        expect_certificate({{"DEFECT", "A(d)", {1.0, 0.0}, kCompound},
                            {"DEFECT", "B(d)", {0.0, 1.0}, kCompound}},
                           {a, b}, t);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefectRangeEdge,
    ::testing::Values(
        // The minimiser once stopped next to the lower edge with G = 3.06e8 J.
        EdgeCase{{"reported_below_the_range", "defect_compound.dat", 397.41, 1.638, {0.76821, 0.23179}}, true},
        EdgeCase{{"just_inside_the_lower_edge", "defect_compound.dat", 500.0, 1.0, {0.749999, 0.250001}}, true},
        EdgeCase{{"just_outside_the_lower_edge", "defect_compound.dat", 500.0, 1.0, {0.750001, 0.249999}}, true},
        EdgeCase{{"below_the_range_hot", "defect_compound.dat", 1500.0, 1.0, {0.7, 0.3}}, true},
        EdgeCase{{"far_below_the_range_cold", "defect_compound.dat", 300.0, 1.0, {0.9, 0.1}}, true},
        EdgeCase{{"inside_near_the_upper_edge", "defect_compound.dat", 800.0, 1.0, {0.26, 0.74}}, true},
        // Near the reference composition where the defect fractions are tiny the phase's potentials
        // change a thousand times faster than ideal mixing: the minimiser's amounts, settled to its
        // relative tolerance, once left them 1.2e-5 RT off the plane beside A(s), or the balance of
        // B 5e-8 short.
        EdgeCase{{"balance_beside_the_solid_316K", "defect_compound.dat", 316.19972682711773, 0.30098382166225135,
                  {0.319806133379851, 0.2862867456533076}},
                 true},
        EdgeCase{{"steep_beside_the_solid_390K", "defect_compound.dat", 390.0484415971657, 0.14105950080710392,
                  {0.7218848470280915, 0.10960864708012419}},
                 true},
        // Alone, the phase holds the incoming composition: where its large-root defect
        // iteration fails (x_B = 0.3 at 397 K) and next to either edge.
        EdgeCase{{"alone_far_off_the_reference", "defect_compound.dat", 397.41, 1.0, {0.7, 0.3}}, false},
        EdgeCase{{"alone_next_to_the_lower_edge", "defect_compound.dat", 500.0, 1.0, {0.749999, 0.250001}}, false},
        EdgeCase{{"alone_next_to_the_upper_edge", "defect_compound.dat", 500.0, 1.0, {0.250001, 0.749999}}, false},
        EdgeCase{{"alone_a_billionth_inside", "defect_compound.dat", 700.0, 1.0, {0.749999999, 0.250000001}}, false},
        // Hot, the small defect fraction next to the edges is some 1e-5: its iteration, slow
        // there, once gave up and left a limiting slope, G 0.03 J/mol high and the potentials
        // 4e-4 RT off the plane.
        EdgeCase{{"alone_near_the_upper_edge_hot", "defect_compound.dat", 1267.896332, 95.2958,
                  {0.25550175348674886, 0.74449824651325114}},
                 false},
        EdgeCase{{"alone_near_the_lower_edge_hot", "defect_compound.dat", 2032.0, 1.0, {0.7478, 0.2522}}, false}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.state.label); });

// Just off the reference composition, beside A(s), the phase's curvature along its composition is
// some 1e5 times ideal mixing's. Fresh calculations once ended INFO 701 at these points while a
// continuation from 40 K below reached the equilibrium: the steps, taken with ideal mixing's
// curvature, overshot in composition and changed sign, and the step limits held them to a
// thousandth. Each point is calculated fresh and continued from T - 40 K; both must give the
// hand-worked G, pass the certificate, and leave the phase nowhere in its range below the plane.
struct NearReference {
    double t;  // K
    double x;  // incoming x_B
};

class DefectNearReference : public ::testing::TestWithParam<NearReference> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(DefectNearReference, ConvergesFreshToTheContinuedEquilibrium)
{
    const NearReference& c = GetParam();
    constexpr double kPressure = 5.19;
    const std::vector<double> amounts{1.0 - c.x, c.x};
    const double rt = kCertificateR * c.t;
    const double expected = equilibrium_gibbs(c.t, amounts[0], amounts[1], true);

    ASSERT_NO_FATAL_FAILURE(load_state({"continued", "defect_compound.dat", c.t - 40.0, kPressure, amounts}));
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.t), 0);
    ASSERT_EQ(calculate(true), 0);
    const double continued = result("G");
    EXPECT_NEAR(continued, expected, 1e-9 * rt);
    expect_general_certificate(amounts, c.t);

    ASSERT_NO_FATAL_FAILURE(load_state({"fresh", "defect_compound.dat", c.t, kPressure, amounts}));
    ASSERT_EQ(calculate(), 0);
    const double fresh = result("G");
    EXPECT_NEAR(fresh, continued, 1e-7 * std::fabs(continued));
    EXPECT_NEAR(fresh, expected, 1e-9 * rt);
    expect_general_certificate(amounts, c.t);

    expect_nothing_below_plane(component_potentials(2), c.t, 20000);
}

INSTANTIATE_TEST_SUITE_P(Points, DefectNearReference,
                         ::testing::Values(NearReference{290.0, 0.4995}, NearReference{290.0, 0.47}, NearReference{320.0, 0.49},
                                           NearReference{350.0, 0.495}, NearReference{380.0, 0.48}, NearReference{410.0, 0.497},
                                           NearReference{440.0, 0.492}, NearReference{500.0, 0.491}, NearReference{507.0, 0.494}),
                         [](const ::testing::TestParamInfo<NearReference>& info) {
                             const auto& p = info.param;
                             return "T" + std::to_string(static_cast<int>(p.t)) + "_xB" +
                                    std::to_string(static_cast<int>(std::lround(p.x * 10000.0)));
                         });

// With the compound's S298 raised to 60 J/K (as a caller may through TQCDAT) the compound lies so
// far below A(s) that, beside it, the phase sits within 1e-6 to 1e-12 of the lower end of its
// range, where its potentials change by RT / 4 per e-fold change of that distance. The minimiser
// and the calculations beside a face once ended there INFO 0 with the present constituents 1.6 to
// 3.2 RT off the plane of the potentials. A result must pass the certificate; where none is found,
// the calculation fails with 701. The state is found: the polish's Newton steps, once taken with
// differences that stepped out of the range, left these points 0.05 to 2 RT off the plane and
// 701; above some 800 K, where 1 - |d| is 3e-11 to 2e-12, its distance taken from the mole
// fraction (resolved to 2e-16) left them 1e-6 to 1.3e-5 RT off it and 701 as well.
struct EdgeWithEntropy {
    double t;            // K
    double x;            // incoming x_B
    bool found = false;  // must end INFO 0
};

class DefectEdgeWithEntropy : public ::testing::TestWithParam<EdgeWithEntropy> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(DefectEdgeWithEntropy, CertifiedOrFailed)
{
    const EdgeWithEntropy& c = GetParam();
    const std::vector<double> amounts{1.0 - c.x, c.x};
    ASSERT_NO_FATAL_FAILURE(load_state({"entropy_60", "defect_compound.dat", c.t, 1.0, amounts}));
    std::int32_t item = 1;  // the H298/S298 data of a constituent
    std::int32_t range = 0;
    std::int32_t entropy = 1;   // S298
    std::int32_t compound = 3;  // AB
    std::int32_t phase = phase_index("DEFECT");
    const double s298 = 60.0;  // J/K
    std::int32_t info = 0;
    TQCDAT(&item, &range, &entropy, &compound, &phase, &s298, &info);
    ASSERT_EQ(info, 0);
    const std::int32_t code = calculate();
    if (c.found) {
        ASSERT_EQ(code, 0);
    } else {
        ASSERT_TRUE(code == 0 || code == 701) << code;
        if (code != 0) return;
    }
    expect_general_certificate(amounts, c.t);
    const double rt = kCertificateR * c.t;
    const double compound_gibbs = kCompound - s298 * c.t;  // H298 unchanged, no heat capacity
    EXPECT_NEAR(result("G"), equilibrium_gibbs(c.t, amounts[0], amounts[1], true, compound_gibbs), 1e-6 * rt);

    // H, S and Cp against differences of the closed-form equilibrium G in T (the phase's
    // composition found again at each T): S = -dG/dT, H = G + T S, Cp = dH/dT = -T d2G/dT2. The
    // stencil behind the reported values once stepped the phase out of its range (Cp -1e13 J/K,
    // H -5e8 J), then, polished at its offsets only, left Cp 0.6 % off from the state's own rest.
    const auto gibbs = [&](double t) {
        return equilibrium_gibbs(t, amounts[0], amounts[1], true, kCompound - s298 * t);
    };
    constexpr double kStep = 0.5;  // K
    const double g0 = gibbs(c.t);
    const double up = gibbs(c.t + kStep);
    const double down = gibbs(c.t - kStep);
    const double entropy_expected = -(up - down) / (2.0 * kStep);
    const double cp_expected = -c.t * (up - 2.0 * g0 + down) / (kStep * kStep);
    EXPECT_NEAR(result("S"), entropy_expected, 1e-5 * std::fabs(entropy_expected) + 1e-6);
    EXPECT_NEAR(result("H"), g0 + c.t * entropy_expected, 1e-5 * std::fabs(g0) + 1e-3);
    EXPECT_NEAR(result("CP"), cp_expected, 1e-5 * std::fabs(cp_expected) + 2e-4);

    expect_nothing_below_plane(component_potentials(2), c.t, 2000, compound_gibbs);
}

INSTANTIATE_TEST_SUITE_P(Points, DefectEdgeWithEntropy,
                         ::testing::Values(EdgeWithEntropy{480.13245, 0.2, true}, EdgeWithEntropy{536.423841, 0.2, true},
                                           EdgeWithEntropy{806.622517, 0.2, true}, EdgeWithEntropy{1000.0, 0.2, true},
                                           EdgeWithEntropy{1100.37, 0.02, true}, EdgeWithEntropy{1200.0, 0.1, true},
                                           EdgeWithEntropy{1300.37, 0.245, true}, EdgeWithEntropy{1500.37, 0.1, true},
                                           EdgeWithEntropy{1662.251656, 0.2, true}, EdgeWithEntropy{1752.317881, 0.2, true},
                                           EdgeWithEntropy{2000.37, 0.2, true}, EdgeWithEntropy{300.0, 0.2, true},
                                           EdgeWithEntropy{300.0, 0.05, true}, EdgeWithEntropy{525.165563, 0.05, true},
                                           EdgeWithEntropy{603.973510, 0.1, true}, EdgeWithEntropy{650.0, 0.15, true},
                                           EdgeWithEntropy{739.072848, 0.22, true}, EdgeWithEntropy{772.847682, 0.245, true},
                                           EdgeWithEntropy{1750.0, 0.2499999, true}),
                         [](const ::testing::TestParamInfo<EdgeWithEntropy>& info) {
                             const auto& p = info.param;
                             return "T" + std::to_string(static_cast<int>(p.t)) + "_xB" +
                                    std::to_string(static_cast<int>(std::lround(p.x * 100.0)));
                         });

// Fresh calculations from 800 to 2400 K once ended 701 at x_B 0.2499, where A(s) holds a
// 2500th of the A, and at many points of x_B 0.1 and 0.02: the step equations, blind to the
// steep rise of the phase's potentials at the end of its range, took it through that end and
// asked A(s) to vanish, and the minimiser gave the assemblage up.
std::vector<EdgeWithEntropy> across_the_temperatures()
{
    std::vector<EdgeWithEntropy> rows;
    for (const double x : {0.2499, 0.1, 0.02}) {
        for (int t = 800; t <= 2400; t += 50) rows.push_back({static_cast<double>(t), x, true});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Across, DefectEdgeWithEntropy, ::testing::ValuesIn(across_the_temperatures()),
                         [](const ::testing::TestParamInfo<EdgeWithEntropy>& info) {
                             const auto& p = info.param;
                             return "T" + std::to_string(static_cast<int>(p.t)) + "_xB" +
                                    std::to_string(static_cast<int>(std::lround(p.x * 10000.0)));
                         });

}  // namespace
}  // namespace qv::testing
