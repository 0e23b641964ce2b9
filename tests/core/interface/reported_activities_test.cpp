// The activity and the potential a constituent reports agree, MU = RT ln AC (a gas constituent's
// AC is its fugacity, AC/P its activity), also below the smallest activity the result record
// keeps: an absent phase's constituent read AC 1e-75 beside an MU of RT ln 1e-200. Where the
// activity is no normal double, AC is 0 and MU keeps its finite value. A constituent of a mixture
// phase stands on the plane of the equilibrium's potentials, MU = sum S mu - G, whether its
// phase is present or absent, and whether it is an end member or a constituent of a site.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

constexpr double kR = kCertificateR;
const double kLnSmallestDouble = std::log(std::numeric_limits<double>::min());

// G/RT of constituent c of phase p at the current temperature and pressure.
double standard_gibbs_over_rt(std::int32_t p, std::int32_t c)
{
    double g = 0.0;
    std::int32_t info = 0;
    TQGDPC("G", 1, &p, &c, &g, &info);
    EXPECT_EQ(info, 0) << "phase " << p << " constituent " << c;
    return g;
}

// AC against MU of one constituent: the activity `activity` (AC, over P for a gas) is
// exp(MU/RT) where that is a normal double, and 0 with MU/RT below.
void expect_activity_of_potential(double activity, double mu_over_rt, const std::string& what)
{
    if (mu_over_rt < kLnSmallestDouble) {
        EXPECT_EQ(activity, 0.0) << what;
        return;
    }
    ASSERT_GT(activity, 0.0) << what;
    EXPECT_NEAR(std::log(activity), mu_over_rt, 1e-12 * std::max(1.0, std::fabs(mu_over_rt))) << what;
}

// --- An ideal gas: closed form ------------------------------------------------------------------

// carbon_cluster_gas.dat: C5, O2, CO, CO2 gas and graphite, G = a + b T. With more than 2 O per C
// the gas is CO2 and O2 (CO below 1e-9 of CO2 at these temperatures, graphite absent), x(CO2) =
// 2 bC/bO, so mu(C) = G(CO2) - G(O2) + RT ln(x(CO2)/x(O2)) and the fugacity of C5 is
// exp((5 mu(C) - G(C5))/RT) bar: near 1e-145 at 1000 K, below every double at 450 K.
struct GasCase {
    const char* label;
    double t;
    double p;
    double carbon;
    double oxygen;
};

class ClusterFugacity : public ::testing::TestWithParam<GasCase> {};

TEST_P(ClusterFugacity, FollowsTheClosedFormBelowTheKeptActivities)
{
    const GasCase& c = GetParam();
    const FileState s{c.label, "carbon_cluster_gas.dat", c.t, c.p, {c.carbon, c.oxygen}};
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double rt = kR * c.t;
    const double g_co2 = -393520.0 - 213.79 * c.t;
    const double g_o2 = -205.15 * c.t;
    const double g_c5 = 1018800.0 - 256.0 * c.t;
    const double x_co2 = 2.0 * c.carbon / c.oxygen;
    const double mu_c = g_co2 - g_o2 + rt * std::log(x_co2 / (1.0 - x_co2));
    const double ln_fugacity = (5.0 * mu_c - g_c5) / rt;
    ASSERT_LT(ln_fugacity, -300.0) << "the cluster lies below the activities kept";

    const std::int32_t gas = phase_index("GAS");
    const std::int32_t c5 = constituent_index(gas, "C5");
    EXPECT_NEAR(result("MU", gas, c5) / rt, ln_fugacity - std::log(c.p), 1e-6 * std::fabs(ln_fugacity));
    for (std::int32_t k = 1; k <= constituent_count(gas); ++k) {
        expect_activity_of_potential(result("AC", gas, k) / c.p, result("MU", gas, k) / rt,
                                     "gas constituent " + std::to_string(k));
    }
    expect_general_certificate(s.amounts, c.t);
    expect_no_phase_below(s, component_potentials(2));
}

INSTANTIATE_TEST_SUITE_P(States, ClusterFugacity,
                         ::testing::Values(GasCase{"representable", 1000.0, 1.0, 1.0, 3.0},
                                           GasCase{"representable_at_5_bar", 1000.0, 5.0, 1.0, 3.0},
                                           GasCase{"below_every_double", 450.0, 1.0, 1.0, 2.5}),
                         [](const ::testing::TestParamInfo<GasCase>& info) { return std::string(info.param.label); });

// --- Sublattice phases: every constituent on the plane ------------------------------------------

// sublattices.dat: SPINEL (end members of two sublattices), SUBST (the constituents of its sites
// Fe, Ni, O, Va) and NiO. Near room temperature the absent spinel's iron end members fall below
// 1e-75. A constituent with AC and MU both 0 has no activity (a vacancy of an absent phase, a
// constituent holding a component with no amount); every other stands on the plane.
struct SublatticeCase {
    FileState state;
    bool below_kept = false;        // some constituent's activity below 1e-75
    bool oxygen_far_above = false;  // SUBST present, its site oxygen's AC above 1e20
};

class SublatticeValues : public ::testing::TestWithParam<SublatticeCase> {};

TEST_P(SublatticeValues, AgreeWithThePlaneAndWithEachOther)
{
    const FileState& s = GetParam().state;
    load_state(s);
    ASSERT_EQ(calculate(), 0);
    const double rt = kR * s.t;
    const std::vector<double> mu = component_potentials(3);
    bool below_kept = false;
    for (const char* name : {"SPINEL", "SUBST"}) {
        const std::int32_t p = phase_index(name);
        for (std::int32_t c = 1; c <= constituent_count(p); ++c) {
            const std::string what = std::string(name) + " constituent " + std::to_string(c);
            const double ac = result("AC", p, c);
            const double mu_over_rt = result("MU", p, c) / rt;
            if (ac == 0.0 && mu_over_rt == 0.0) continue;
            const double plane = field_of(p, c, mu) / rt - standard_gibbs_over_rt(p, c);
            EXPECT_NEAR(mu_over_rt, plane, 1e-6 * std::max(1.0, std::fabs(plane))) << what;
            expect_activity_of_potential(ac, mu_over_rt, what);
            below_kept = below_kept || mu_over_rt < std::log(1e-75);
        }
    }
    EXPECT_EQ(below_kept, GetParam().below_kept);
    // GM stands at the absent spinel's trial composition, MU on the equilibrium's plane: at that
    // composition, nearest to forming, every end member's partial G lies the same distance above
    // the plane, -RT ln of the phase's activity.
    const std::int32_t spinel = phase_index("SPINEL");
    const double spinel_activity = result("AC", spinel, 0);
    if (result("A", spinel, 0) == 0.0 && spinel_activity > 0.0) {
        for (std::int32_t c = 1; c <= constituent_count(spinel); ++c) {
            const double mu_over_rt = result("MU", spinel, c) / rt;
            if (result("AC", spinel, c) == 0.0 && mu_over_rt == 0.0) continue;
            const double gap = result("GM", spinel, c) / rt - standard_gibbs_over_rt(spinel, c) - mu_over_rt;
            EXPECT_NEAR(gap, -std::log(spinel_activity), 1e-5 * std::max(1.0, -std::log(spinel_activity)))
                << "SPINEL constituent " << c;
        }
    }
    if (GetParam().oxygen_far_above) {
        // Oxygen beyond the nickel oxide fills the site phase's second sublattice: its potential,
        // far above G(O), has no bound of 1 on the activity it gives.
        const std::int32_t subst = phase_index("SUBST");
        EXPECT_GT(result("A", subst, 0), 0.0);
        EXPECT_GT(result("AC", subst, constituent_index(subst, "O")), 1e20);
    }
    expect_general_certificate(s.amounts, s.t);
    expect_no_phase_below(s, mu);
}

INSTANTIATE_TEST_SUITE_P(
    States, SublatticeValues,
    ::testing::Values(SublatticeCase{{"iron_oxygen_face", "sublattices.dat", 300.0, 1.0, {1.0, 0.0, 1.0}}, true},
                      SublatticeCase{{"nickel_oxygen_face", "sublattices.dat", 340.0, 1.0, {0.0, 1.0, 1.0}}, false},
                      SublatticeCase{{"interior", "sublattices.dat", 300.0, 1.0, {0.2, 0.3, 0.65}}, true},
                      SublatticeCase{{"interior_hot", "sublattices.dat", 1200.0, 1.0, {0.3, 0.3, 0.6}}, false},
                      SublatticeCase{{"metal_rich_spinel_absent", "sublattices.dat", 420.0, 1.0, {0.93, 0.29, 0.17}}, false},
                      SublatticeCase{{"hot_spinel_absent", "sublattices.dat", 2180.0, 1.0, {0.1, 0.34, 0.56}}, false},
                      SublatticeCase{{"nickel_oxide", "sublattices.dat", 1200.0, 1.0, {0.0, 1.0, 1.0}}, false},
                      SublatticeCase{{"oxygen_beyond_oxide", "sublattices.dat", 425.0, 1.0, {0.0, 0.6, 1.0}}, false, true}),
    [](const ::testing::TestParamInfo<SublatticeCase>& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv::testing
