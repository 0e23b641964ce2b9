// Slightly more oxygen than metal in sublattices.dat: SPINEL and NiO hold at most one O per metal,
// so a little SUBST (one Fe to two O) must take the excess. The spinel enters while far
// supersaturated; a composition made of its saturated end members alone (metal:Va as much as
// metal:O) once drove SUBST out step by step until the assemblage was abandoned with 701.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::CertifiedConstituent;

struct OxygenExcessCase {
    double t;  // K
    double p;  // bar
    double fe, ni, o;
};

// G = a + b T + c T ln T at the temperature of the case, as the certificate's g_a and g_b.
CertifiedConstituent constituent(const std::string& phase, const std::string& name, std::vector<double> stoichiometry,
                                 double a, double b, double c, double t)
{
    return {phase, name, std::move(stoichiometry), a + c * t * std::log(t), b};
}

std::vector<CertifiedConstituent> system_at(double t)
{
    return {
        constituent("SPINEL", "Fe+2:O-2", {1, 0, 1}, -270000.0, 100.0, -20.0, t),
        constituent("SPINEL", "Fe+2:Va", {1, 0, 0}, 10000.0, 100.0, -20.0, t),
        constituent("SPINEL", "Fe+3:O-2", {1, 0, 1}, -250000.0, 100.0, -20.0, t),
        constituent("SPINEL", "Fe+3:Va", {1, 0, 0}, 12000.0, 100.0, -20.0, t),
        constituent("SPINEL", "Ni+2:O-2", {0, 1, 1}, -240000.0, 100.0, -20.0, t),
        constituent("SPINEL", "Ni+2:Va", {0, 1, 0}, 8000.0, 100.0, -20.0, t),
        constituent("SUBST", "Fe", {1, 0, 0}, -1000.0, 10.0, -2.0, t),
        constituent("SUBST", "Ni", {0, 1, 0}, -2000.0, 10.0, -2.0, t),
        constituent("SUBST", "O", {0, 0, 1}, -3000.0, 10.0, -2.0, t),
        constituent("SUBST", "Va", {0, 0, 0}, 0.0, 10.0, -2.0, t),
        constituent("NiO", "NiO", {0, 1, 1}, -240000.0, 170.0, -50.0, t),
    };
}

std::int32_t calculate_case(const OxygenExcessCase& c, const std::vector<std::string>& eliminated = {})
{
    testing::start_clean();
    EXPECT_EQ(testing::read_ascii("sublattices.dat"), 0);
    for (const std::string& name : eliminated) {
        std::int32_t p = testing::phase_index(name);
        std::int32_t info = 0;
        TQCSP(&p, "ELIMINATED", 10, &info);
        EXPECT_EQ(info, 0) << name;
    }
    EXPECT_EQ(testing::set_condition("T", 0, 0, c.t), 0);
    EXPECT_EQ(testing::set_condition("P", 0, 0, c.p), 0);
    const double amounts[3] = {c.fe, c.ni, c.o};
    for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ(testing::set_condition("IA", 0, k, amounts[k - 1]), 0);
    return testing::calculate();
}

class SublatticeOxygenExcess : public ::testing::TestWithParam<OxygenExcessCase> {};

TEST_P(SublatticeOxygenExcess, SpinelNioAndALittleSubstCarryTheExcessOxygen)
{
    const OxygenExcessCase c = GetParam();
    ASSERT_EQ(calculate_case(c), 0);
    // By hand: NiO takes all Ni, SUBST holds the excess O as one Fe to two O, SPINEL the rest of
    // the Fe with one O each (its metal:Va end members stay negligible).
    const double excess = c.o - c.fe - c.ni;
    EXPECT_NEAR(testing::result("A", testing::phase_index("NiO"), 0), c.ni, 1e-6);
    EXPECT_NEAR(testing::result("A", testing::phase_index("SUBST"), 0), 3.0 * excess, 1e-3 * excess);
    EXPECT_NEAR(testing::result("A", testing::phase_index("SPINEL"), 0), c.fe - excess, 1e-5);
    testing::expect_certificate(system_at(c.t), {c.fe, c.ni, c.o}, c.t);
    const double g = testing::result("G", 0, 0);

    // Brute force over the assemblages: every one without a phase of the result has a higher G,
    // and without SUBST the excess oxygen has nowhere to go.
    for (const std::vector<std::string>& without :
         {std::vector<std::string>{"SPINEL"}, {"NiO"}, {"SPINEL", "NiO"}}) {
        ASSERT_EQ(calculate_case(c, without), 0) << without.front();
        EXPECT_GT(testing::result("G", 0, 0), g + 1000.0) << without.front();
    }
    EXPECT_NE(calculate_case(c, {"SUBST"}), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SublatticeOxygenExcess,
                         ::testing::Values(OxygenExcessCase{2128.2910831913405, 0.01993899799617206, 0.305136602042587,
                                                            0.4073352448272793, 0.7159812140812957},
                                           OxygenExcessCase{1954.3535751461238, 0.007634675651993462,
                                                            0.4049205431825833, 0.5808046495536422,
                                                            0.9883166432411128},
                                           OxygenExcessCase{1500.0, 1.0, 0.305136602042587, 0.4073352448272793,
                                                            0.7159812140812957},
                                           OxygenExcessCase{2500.0, 0.01993899799617206, 0.305136602042587,
                                                            0.4073352448272793, 0.7159812140812957}));

// Metal and oxygen one to one, so that the oxygen potential is fixed only by traces: the
// spinel's metal:Va end members on one side, a trace of SUBST (one Fe to two O, at 1e-46 to 1e-62
// mol) on the other. The minimiser holds SUBST's own metal:Va end members at zero; its listed
// constituents' potentials, once projected from those, lay 100 RT off the plane. Every present
// constituent must sit on the plane, whatever its amount.
class OneToOneFace : public ::testing::TestWithParam<OxygenExcessCase> {};

TEST_P(OneToOneFace, PresentConstituentsOnThePlaneWhateverTheirAmount)
{
    const OxygenExcessCase c = GetParam();
    ASSERT_EQ(calculate_case(c), 0);
    const std::vector<double> incoming{c.fe, c.ni, c.o};
    testing::expect_general_certificate(incoming, c.t);
    const std::vector<double> mu = testing::component_potentials(3);
    testing::expect_no_phase_below({"one to one", "sublattices.dat", c.t, c.p, incoming}, mu);
}

// The listed constituents of both site phases, from the data-file by hand: a potential MU is RT ln AC,
// in a present phase the partial G is G + MU, and the partial G of one the phase holds lies on the
// plane. One it holds none of may not have an activity above 1 (it would form); one with no activity
// reports AC and MU 0. On the face SUBST's oxygen came out with MU -G(O), the oxygen potential left out, and its
// vacancy, held at zero, with AC exp(-G(Va)/RT) of 1.4.
void expect_listed_constituents_agree(const OxygenExcessCase& c)
{
    const double rt = testing::kCertificateR * c.t;
    const double tolerance = testing::kCertificatePotential * rt;
    const std::vector<double> mu = testing::component_potentials(3);
    for (const CertifiedConstituent& k : system_at(c.t)) {
        if (k.phase == "NiO") continue;
        const std::int32_t p = testing::phase_index(k.phase);
        const std::int32_t j = testing::constituent_index(p, k.name);
        const double g = k.g_a + k.g_b * c.t;
        double plane = 0.0;
        for (std::size_t i = 0; i < mu.size(); ++i) plane += k.stoichiometry[i] * mu[i];
        const double amount = testing::result("A", p, j);
        const double activity = testing::result("AC", p, j);
        const double potential = testing::result("MU", p, j);
        const double partial = testing::result("GM", p, j);
        if (amount > 0.0) {
            EXPECT_NEAR(partial, plane, tolerance) << k.name;
            ASSERT_GT(activity, 0.0) << k.name;
        } else {
            EXPECT_LE(activity, 1.0 + testing::kCertificateActivity) << k.name;
        }
        if (activity == 0.0) {
            EXPECT_EQ(potential, 0.0) << k.name;
            continue;
        }
        EXPECT_NEAR(potential, rt * std::log(activity), tolerance) << k.name;
        // An absent phase's partial G is its own at its composition, its activity against the
        // plane of the potentials: the two agree only in a present phase.
        if (testing::result("A", p, 0) > 0.0) {
            EXPECT_NEAR(partial, g + potential, tolerance) << k.name;
        }
    }
    // The hand model of the phases with SUBST's listed constituents as species.
    testing::expect_certificate(system_at(c.t), {c.fe, c.ni, c.o}, c.t);
}

TEST_P(OneToOneFace, ListedConstituentsPotentialActivityAndPartialGAgree)
{
    const OxygenExcessCase c = GetParam();
    ASSERT_EQ(calculate_case(c), 0);
    expect_listed_constituents_agree(c);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneToOneFace,
                         ::testing::Values(OxygenExcessCase{477.748688, 36.9765, 1.0, 0.0, 1.0},
                                           OxygenExcessCase{636.428271, 3.57247, 1.0, 0.0, 1.0},
                                           OxygenExcessCase{574.558927, 2.01558, 0.34255631681475152,
                                                            0.65744368318524848, 1.0},
                                           OxygenExcessCase{480.748455, 22.8392, 0.017792597784743545,
                                                            0.98220740221525649, 1.0},
                                           OxygenExcessCase{586.621561, 1.18587, 0.65208604960828864,
                                                            0.34791395039171136, 1.0}));

// SUBST absent, on faces and inside: its vacancy, which holds no component, showed the activity
// exp(-G(Va)/RT) of 1.2 to 2.1 whatever the state, as if the phase would form, although its own
// activity is below 1 and none of its compositions lies below the plane.
class AbsentSubst : public ::testing::TestWithParam<OxygenExcessCase> {};

TEST_P(AbsentSubst, ListedConstituentsAtMostOneAndAgreeWithTheirPotentials)
{
    const OxygenExcessCase c = GetParam();
    ASSERT_EQ(calculate_case(c), 0);
    const std::int32_t subst = testing::phase_index("SUBST");
    ASSERT_EQ(testing::result("A", subst, 0), 0.0);
    EXPECT_EQ(testing::result("AC", subst, testing::constituent_index(subst, "Va")), 0.0);
    expect_listed_constituents_agree(c);
    const std::vector<double> incoming{c.fe, c.ni, c.o};
    testing::expect_general_certificate(incoming, c.t);
    testing::expect_no_phase_below({"absent SUBST", "sublattices.dat", c.t, c.p, incoming}, testing::component_potentials(3));
}

INSTANTIATE_TEST_SUITE_P(Cases, AbsentSubst,
                         ::testing::Values(OxygenExcessCase{2059.3, 1.0, 0.0, 0.48785665652414756, 0.0},
                                           OxygenExcessCase{2259.8, 1.0, 0.5276294143623982, 0.0, 0.0},
                                           OxygenExcessCase{626.4, 1.0, 0.3326951853601291, 0.0, 0.3033685109329176},
                                           OxygenExcessCase{1300.41, 1.0, 0.7327658089218658, 0.04348729035652743, 0.0},
                                           OxygenExcessCase{1019.65, 1.0, 0.09640510259345969, 0.9321874718936273,
                                                            0.9144446394025773},
                                           OxygenExcessCase{547.54, 1.0, 0.0, 0.18792209207738453, 0.16201983478336168},
                                           OxygenExcessCase{1500.0, 1.0, 1.0, 1.0, 1.0},
                                           OxygenExcessCase{900.0, 1.0, 0.0, 1.0, 1.0}));

}  // namespace
}  // namespace qv
