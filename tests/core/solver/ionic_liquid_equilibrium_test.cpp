// The ionic liquid (Ca+2)(Va, O-2, SiO2) with pure CaO, calculated through the programming
// interface: the vacancy end member holds Q = 2 cations inside the minimiser and is reported per
// formula unit; the result must not depend on the order of the anion sublattice, nor on whether
// the calculation started afresh or from the previous result.
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_units.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

constexpr double kT = 2000.0;
const std::vector<double> kIncoming = {1.0, 0.1, 0.8};  // Ca, Si, O

// G = a + b T + c T lnT per formula unit, as the data-files give it.
double gibbs(double a, double b, double c)
{
    return testing::g_form(kT, a, b, c);
}

const std::vector<CertifiedConstituent> kSystem = {{"IONIC_LIQ", "Ca+2:O-2", {1.0, 0.0, 1.0}, gibbs(-600000.0, 150.0, -30.0)},
                                                   {"IONIC_LIQ", "Ca+2:Va", {1.0, 0.0, 0.0}, gibbs(10000.0, 150.0, -30.0)},
                                                   {"IONIC_LIQ", "SiO2", {0.0, 1.0, 2.0}, gibbs(-900000.0, 150.0, -30.0)},
                                                   {"CaO", "CaO", {1.0, 0.0, 1.0}, gibbs(-650000.0, 200.0, -50.0)}};

class IonicLiquidEquilibrium : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii(GetParam()), 0);
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    }
    void TearDown() override { close_all_units(); }
};

// Amounts within the minimiser's relative stop 1e-8, potentials within 1e-5 RT.
void expect_same_state(const CertifiedState& a, const CertifiedState& b)
{
    for (std::size_t i = 0; i < kSystem.size(); ++i) {
        EXPECT_NEAR(a.amount[i], b.amount[i], 1e-8) << kSystem[i].name;
        EXPECT_NEAR(std::log(a.activity[i]), std::log(b.activity[i]), 1e-5) << kSystem[i].name;
    }
}

// CaO saturates the liquid; Ca+2:Va takes the Ca beyond it. TQCEN continues from the rows of
// the previous result, whose vacancy entries the model had scaled by Q.
TEST_P(IonicLiquidEquilibrium, FreshAgainAndContinuedAgree)
{
    for (std::size_t k = 0; k < kIncoming.size(); ++k) {
        ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), kIncoming[k]), 0);
    }
    ASSERT_EQ(calculate(), 0);
    const CertifiedState first = read_certified_state(kSystem);
    expect_certificate(kSystem, kIncoming, kT);
    EXPECT_GT(first.amount[1], 0.1);  // the vacancy end member takes part
    EXPECT_GT(first.amount[3], 0.1);

    for (bool from_previous : {false, true, true}) {
        ASSERT_EQ(calculate(from_previous), 0);
        expect_same_state(read_certified_state(kSystem), first);
        expect_certificate(kSystem, kIncoming, kT);
    }
}

// The activity of the liquid's CaO fixed at 1e-7 (CaO(s) stays below 1) instead of the amount of
// O: the amount the condition supplied is the O of the result, and the Ca beyond the 1 mol given.
TEST_P(IonicLiquidEquilibrium, ActivityConditionOnAnEndMember)
{
    const std::int32_t liquid = phase_index("IONIC_LIQ");
    const std::int32_t cao = constituent_index(liquid, "Ca+2:O-2");
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    ASSERT_EQ(set_condition("AC", liquid, cao, 1e-7), 0);
    for (bool from_previous : {false, true}) {
        ASSERT_EQ(calculate(from_previous), 0);
        const CertifiedState s = read_certified_state(kSystem);
        EXPECT_NEAR(s.activity[0], 1e-7, 1e-13);
        double ca = 0.0;
        double oxygen = 0.0;
        for (std::size_t i = 0; i < kSystem.size(); ++i) {
            ca += s.amount[i] * kSystem[i].stoichiometry[0];
            oxygen += s.amount[i] * kSystem[i].stoichiometry[2];
        }
        const double supplied = result("IA", liquid, cao);
        EXPECT_NEAR(supplied, oxygen, 1e-8);
        EXPECT_NEAR(ca, 1.0 + supplied, 1e-8);
        expect_certificate(kSystem, {1.0 + supplied, 0.1, supplied}, kT);
    }
}

INSTANTIATE_TEST_SUITE_P(AnionOrders, IonicLiquidEquilibrium,
                         ::testing::Values("ionic_liquid.dat", "ionic_liquid_vacancy_first.dat"));

// The melt's constituents hold only amounts with 2 Si <= O <= Ca + 2 Si (Ca-Si-O files) or
// B <= A/2 (A-B file): every anion comes with its cation. Amounts on those faces are states; a
// step past them has none and ends with 705, and a component no constituent holds alone with 704.
struct FaceCase {
    const char* label;
    const char* file;
    double t;  // K
    std::vector<double> amounts;
    std::int32_t info;
    double g = std::numeric_limits<double>::quiet_NaN();  // hand-worked G, J; NaN: by continuation
    std::vector<double> neighbour = {};                   // inside amounts the continuation starts from
};

void PrintTo(const FaceCase& c, std::ostream* os)
{
    *os << c.label << " " << c.file;
}

double g_at(double t, double a, double b, double c)
{
    return testing::g_form(t, a, b, c);
}

std::vector<FaceCase> face_cases()
{
    std::vector<FaceCase> out;
    for (const char* f : {"ionic_liquid.dat", "ionic_liquid_vacancy_first.dat"}) {
        const std::vector<FaceCase> ca_si_o = {
            {"lime_silica_join", f, 2000.0, {1.0, 0.3, 1.6}, 0, std::nan(""), {1.0, 0.3, 1.55}},
            {"calcium_silica_join", f, 2000.0, {1.0, 0.3, 0.6}, 0, std::nan(""), {1.0, 0.3, 0.65}},
            {"calcium_alone", f, 2000.0, {1.0, 0.0, 0.0}, 0, g_at(2000.0, 10000.0, 150.0, -30.0)},
            {"silica_alone", f, 2000.0, {0.0, 1.0, 2.0}, 0, g_at(2000.0, -900000.0, 150.0, -30.0)},
            {"lime_alone", f, 2000.0, {1.0, 0.0, 1.0}, 0, g_at(2000.0, -650000.0, 200.0, -50.0)},
            {"oxygen_past_lime_silica", f, 2000.0, {1.0, 0.3, 1.61}, 705},
            {"oxygen_short_of_silica", f, 2000.0, {1.0, 0.3, 0.59}, 705},
            {"silicon_alone", f, 2000.0, {0.0, 1.0, 0.0}, 704},
            {"oxygen_alone", f, 2000.0, {0.0, 0.0, 1.0}, 704}};
        out.insert(out.end(), ca_si_o.begin(), ca_si_o.end());
    }
    const char* ab = "ionic_liquid_two_boundaries.dat";
    const std::vector<FaceCase> a_b = {{"melt_at_a2b", ab, 1200.0, {2.0, 1.0}, 0, g_at(1200.0, -330000.0, -10.0, 0.0)},
                                       {"a_a2b_join", ab, 1200.0, {1.5, 0.5}, 0, std::nan(""), {1.5, 0.45}},
                                       {"b_past_a2b", ab, 1200.0, {2.0, 1.01}, 705},
                                       {"b_alone", ab, 1200.0, {0.0, 1.0}, 704}};
    out.insert(out.end(), a_b.begin(), a_b.end());
    return out;
}

class IonicLiquidFaces : public ::testing::TestWithParam<FaceCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(IonicLiquidFaces, StateOnTheFaceNoneBeyond)
{
    const FaceCase& c = GetParam();
    const FileState state{c.label, c.file, c.t, 1.0, c.amounts};
    load_state(state);
    ASSERT_EQ(calculate(), c.info);
    if (c.info != 0) return;
    const double g = result("G");
    if (!std::isnan(c.g)) {
        EXPECT_NEAR(g, c.g, 1e-9 * std::fabs(c.g));
        return;  // one compound alone: its components' potentials are fixed only in sum
    }
    expect_general_certificate(c.amounts, c.t);
    expect_no_phase_below(state, component_potentials(static_cast<int>(c.amounts.size())));
    load_state(FileState{c.label, c.file, c.t, 1.0, c.neighbour});
    ASSERT_EQ(calculate(), 0);
    set_incoming_amounts(c.amounts);
    ASSERT_EQ(calculate(true), 0);
    expect_general_certificate(c.amounts, c.t);
    EXPECT_NEAR(result("G"), g, 1e-9 * std::fabs(g));
}

INSTANTIATE_TEST_SUITE_P(Faces, IonicLiquidFaces, ::testing::ValuesIn(face_cases()));

}  // namespace
}  // namespace qv::testing
