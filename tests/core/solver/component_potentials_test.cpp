// Potentials of the system components (TQGETR MU and AC with INDEXP 0) against the equilibrium
// they belong to, and the trace put-back after convergence, which must not revive an absent phase.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"

namespace qv {
namespace {

using testing::calculate;
using testing::component_count;
using testing::g_form;
using testing::kCertificateR;
using testing::phase_index;
using testing::result;
using testing::set_condition;

using testing::read_file;
using testing::start_clean;

constexpr double kPotential = 1e-5;           // in units of RT
constexpr double kMassBalance = 1e-8;         // relative to the total amount

const std::string kBundled = qv::testing::kBundledDataFile;

std::string fixture(const std::string& name) { return testing::data_file(name); }

// Reads `path` afresh, sets the amounts of the system components, T and P, and calculates.
std::int32_t equilibrium(const std::string& path, const std::vector<double>& amounts, double t, double p)
{
    start_clean();
    EXPECT_EQ(read_file(path, false), 0) << path;
    for (std::size_t k = 0; k < amounts.size(); ++k) {
        EXPECT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), amounts[k]), 0);
    }
    EXPECT_EQ(set_condition("T", 0, 0, t), 0);
    EXPECT_EQ(set_condition("P", 0, 0, p), 0);
    return calculate();
}

// The six G terms of graphite in the bundled data-file.
const std::vector<double> kGraphite = {-7426.290667, 102.4763961, -15.22472335, -0.003143272836, 0.0, 388731.4167};

// The certificate of the component potentials, from the results alone: the total G is the sum of
// the component amounts times their potentials, every present constituent's partial Gibbs energy
// (GM) is its stoichiometry times the component potentials, no absent pure phase lies below
// them, the component activities are exp(MU/RT), and the component amounts keep the input.
void expect_potentials_certified(const std::vector<double>& input, double t)
{
    const double rt = kCertificateR * t;
    const std::int32_t n = component_count();
    std::vector<double> mu;
    double total = 0.0;
    double sum = 0.0;
    for (std::int32_t c = 1; c <= n; ++c) {
        mu.push_back(result("MU", 0, c));
        const double amount = result("A", 0, c);
        EXPECT_NEAR(amount, input[static_cast<std::size_t>(c - 1)], kMassBalance * (1.0 + amount)) << "component " << c;
        total += amount;
        if (amount > 0.0) {
            sum += amount * mu.back();
            EXPECT_NEAR(result("AC", 0, c), std::exp(mu.back() / rt), 1e-9 * std::exp(mu.back() / rt)) << "component " << c;
        }
    }
    EXPECT_NEAR(result("G", 0, 0), sum, kPotential * rt * total) << "G against sum n mu";

    std::int32_t phases = 0;
    std::int32_t info = 0;
    TQNOP(&phases, &info);
    for (std::int32_t p = 1; p <= phases; ++p) {
        std::int32_t constituents = 0;
        TQNOPC(&p, &constituents, &info);
        const bool pure = result("A", p, 0) == result("A", p, 1) && constituents == 1;
        for (std::int32_t j = 1; j <= constituents; ++j) {
            double stoichiometry[3] = {0.0, 0.0, 0.0};
            double mass = 0.0;
            TQSTPC(&p, &j, stoichiometry, &mass, &info);
            ASSERT_EQ(info, 0);
            double field = 0.0;
            for (std::int32_t c = 1; c <= n; ++c) field += stoichiometry[c - 1] * mu[static_cast<std::size_t>(c - 1)];
            const double gm = result("GM", p, j);
            if (result("A", p, j) > 0.0) {
                EXPECT_NEAR(gm, field, kPotential * rt) << "phase " << p << " constituent " << j;
            } else if (pure) {
                // An absent pure phase would lower G if its G were below the field.
                EXPECT_GE(gm - field, -kPotential * rt) << "absent phase " << p;
            }
        }
    }
}

// Component potentials worked out by hand from the data-files.
struct PotentialCase {
    const char* id;
    std::string path;
    std::vector<double> amounts;
    double t = 0.0;
    double p = 1.0;
    std::int32_t component = 0;
    double (*expected)(double t);  // J/mol
};

void PrintTo(const PotentialCase& c, std::ostream* os) { *os << c.id; }

// 1 mol C and 2.5 mol O at 400 K: 1 mol CO2 beside 0.25 mol O2, CO and C5 at traces (C5's mole
// fraction underflows); mu_C = G(CO2) - G(O2) + RT ln(x_CO2 / x_O2).
double cluster_gas_carbon(double t)
{
    return (-393520.0 - 213.79 * t) - (-205.15 * t) + kCertificateR * t * std::log(0.8 / 0.2);
}
// M(s) and MO(s) present: mu_O = G(MO) - G(M).
double oxide_oxygen(double t) { return -400000.0 + 100.0 * t; }
// Graphite present: mu_C = G(graphite).
double graphite_carbon(double t) { return g_form(t, kGraphite); }

class ComponentPotentials : public ::testing::TestWithParam<PotentialCase> {};

TEST_P(ComponentPotentials, MatchTheHandValue)
{
    const PotentialCase& c = GetParam();
    ASSERT_EQ(equilibrium(c.path, c.amounts, c.t, c.p), 0);
    const double expected = c.expected(c.t);
    EXPECT_NEAR(result("MU", 0, c.component), expected, 1e-6 * kCertificateR * c.t);
    expect_potentials_certified(c.amounts, c.t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentPotentials,
    ::testing::Values(
        PotentialCase{"underflowed_cluster", fixture("carbon_cluster_gas.dat"), {1.0, 2.5}, 400.0, 0.001, 1, cluster_gas_carbon},
        PotentialCase{"metal_and_oxide", fixture("oxidation.dat"), {0.5, 0.2}, 400.0, 1.0, 2, oxide_oxygen},
        PotentialCase{"graphite_beside_hydrogen", kBundled, {0.5, 0.05, 1e-6}, 1800.0, 1.0, 1, graphite_carbon}),
    [](const ::testing::TestParamInfo<PotentialCase>& info) { return info.param.id; });

// The certificate over the model families of the fixtures.
struct CertifiedCase {
    const char* id;
    std::string path;
    std::vector<double> amounts;
    double t = 0.0;
    double p = 1.0;
};

void PrintTo(const CertifiedCase& c, std::ostream* os) { *os << c.id; }

class CertifiedComponentPotentials : public ::testing::TestWithParam<CertifiedCase> {};

TEST_P(CertifiedComponentPotentials, AgreeWithTheEquilibrium)
{
    const CertifiedCase& c = GetParam();
    ASSERT_EQ(equilibrium(c.path, c.amounts, c.t, c.p), 0);
    expect_potentials_certified(c.amounts, c.t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CertifiedComponentPotentials,
    ::testing::Values(
        CertifiedCase{"gas_over_graphite", fixture("ideal_gas_pure_solids.dat"), {1.0, 0.8}, 1000.0},
        CertifiedCase{"gas_oxygen_excess", fixture("ideal_gas_pure_solids.dat"), {1.0, 1.5}, 1200.0},
        CertifiedCase{"cluster_gas_graphite", fixture("carbon_cluster_gas.dat"), {1.0, 0.5}, 1500.0},
        // C5 would be left as a denormal trace (5e-322 mol) whose own potential is off by 0.0024 RT.
        CertifiedCase{"cluster_below_the_marker", fixture("carbon_cluster_gas.dat"), {1.2e-6, 1.5e-3}, 493.6, 0.187},
        CertifiedCase{"oxide_and_oxygen", fixture("oxidation.dat"), {0.5, 0.7}, 1000.0},
        CertifiedCase{"bundled_gas_only", kBundled, {0.1, 1.0, 0.1}, 900.0},
        CertifiedCase{"bundled_oxygen_rich", kBundled, {0.3, 0.5, 0.4}, 1500.0, 10.0},
        CertifiedCase{"water_gas", fixture("minimiser_water_gas.dat"), {2.0, 0.6}, 1500.0},
        CertifiedCase{"carbonate", fixture("minimiser_carbonate.dat"), {0.6, 0.9}, 1200.0},
        // The compound alone fixes only the sum of the two potentials.
        CertifiedCase{"carbonate_compound_alone", fixture("minimiser_carbonate.dat"), {1.0, 1.0}, 900.0},
        CertifiedCase{"eutectic_liquid", fixture("minimiser_eutectic.dat"), {0.9, 0.1}, 800.0},
        CertifiedCase{"regular_gap", fixture("minimiser_regular_gap.dat"), {0.5, 0.5}, 600.0},
        CertifiedCase{"sublattices", fixture("sublattices.dat"), {0.4, 0.3, 0.6}, 1200.0},
        CertifiedCase{"ionic_liquid", fixture("ionic_liquid.dat"), {1.0, 0.1, 0.8}, 2000.0},
        CertifiedCase{"ionic_liquid_vacancy_first", fixture("ionic_liquid_vacancy_first.dat"), {1.0, 0.1, 0.8}, 2000.0},
        CertifiedCase{"liquid_copies", fixture("eutectic_liquid_copies.dat"), {0.5, 0.5}, 900.0},
        CertifiedCase{"phase_copies", fixture("phase_copies.dat"), {1.0}, 1400.0},
        CertifiedCase{"order_disorder", fixture("order_disorder.dat"), {0.5, 0.5}, 1000.0},
        CertifiedCase{"composition_range", fixture("composition_range_liquid.dat"), {0.3, 0.7}, 1000.0},
        CertifiedCase{"magnetic_gas_liquid", fixture("gas_liquid_magnetic.dat"), {0.6, 0.3, 0.2}, 1500.0},
        CertifiedCase{"real_fluid_graphite", fixture("fluid_carbon_oxides.dat"), {1.0, 1.0}, 1000.0, 2000.0},
        CertifiedCase{"real_fluid_oxygen_rich", fixture("fluid_carbon_oxides.dat"), {0.4, 1.0}, 1200.0, 6000.0},
        CertifiedCase{"water_fluid_compressed", fixture("fluid_water_lime.dat"), {1.0, 0.4, 1.0}, 800.0, 1000.0},
        CertifiedCase{"water_fluid_vapour", fixture("fluid_water_lime.dat"), {1.0, 0.4, 1.0}, 600.0, 50.0},
        CertifiedCase{"water_fluid_supercritical", fixture("fluid_water_lime.dat"), {1.0, 0.4, 1.5}, 1100.0, 300.0}),
    [](const ::testing::TestParamInfo<CertifiedCase>& info) { return info.param.id; });

// A component without an amount takes the potential the calculations approach as it comes in
// (the one of the neighbour with 1e-9 of the amounts of it), its activity following; the
// components that have amounts keep theirs.
TEST(ComponentPotentialsWithoutAmount, TakeTheLimitOfTheirNeighbours)
{
    const double t = 1000.0;
    const double rt = kCertificateR * t;
    ASSERT_EQ(equilibrium(fixture("ideal_gas_pure_solids.dat"), {1.0, 1e-9}, t, 1.0), 0);
    const double limit = result("MU", 0, 2);
    const double limit_activity = result("AC", 0, 2);
    ASSERT_EQ(equilibrium(fixture("ideal_gas_pure_solids.dat"), {1.0, 0.0}, t, 1.0), 0);
    EXPECT_NEAR(result("MU", 0, 2), limit, 1e-6 * rt);
    EXPECT_NEAR(result("AC", 0, 2), limit_activity, 1e-6 * limit_activity);
    // Graphite alone: mu_C is its G.
    EXPECT_NEAR(result("MU", 0, 1), result("GM", phase_index("C(s)"), 1), 1e-9 * rt);
    expect_potentials_certified({1.0, 0.0}, t);
}

// The trace of O2 put back into the gas at 900 K would be formed from graphite, which has left
// the assemblage (O2 = CO2 - C): graphite must stay absent, with its own activity below 1.
TEST(TracePutBack, LeavesAnAbsentPhaseAbsent)
{
    const double t = 900.0;
    const std::vector<double> amounts = {0.1, 1.0, 0.1};
    ASSERT_EQ(equilibrium(kBundled, amounts, t, 1.0), 0);
    const std::int32_t graphite = phase_index("C(graphite)");
    EXPECT_EQ(result("A", graphite, 1), 0.0);
    const double mu_c = result("MU", 0, 1);
    const double activity = std::exp((mu_c - g_form(t, kGraphite)) / (kCertificateR * t));
    EXPECT_LT(activity, 0.99);
    EXPECT_NEAR(result("AC", graphite, 1), activity, 1e-6 * activity);
    expect_potentials_certified(amounts, t);
}

// A temperature map at these amounts crosses no boundary (graphite stays below activity 1 from
// 800 to 1000 K) and ends at 1000 K without a failed step.
TEST(TracePutBack, TemperatureMapEndsWithoutFailure)
{
    start_clean();
    ASSERT_EQ(read_file(kBundled, false), 0);
    const std::vector<double> amounts = {0.1, 1.0, 0.1};
    for (std::size_t k = 0; k < amounts.size(); ++k) ASSERT_EQ(set_condition("IA", 0, static_cast<std::int32_t>(k + 1), amounts[k]), 0);
    const std::int32_t zero = 0;
    double vals[2] = {800.0, 1000.0};
    std::int32_t icont = 0;
    std::int32_t info = 0;
    TQMAP("TF", 2, &zero, &zero, vals, &icont, &info);
    ASSERT_EQ(info, 0);
    int steps = 0;
    while (icont > 0 && ++steps < 20) {
        TQMAP("TN", 2, &zero, &zero, vals, &icont, &info);
        ASSERT_EQ(info, 0) << "step " << steps;
        const double t = result("T", 0, 0);
        EXPECT_EQ(result("A", phase_index("C(graphite)"), 1), 0.0) << t;
        expect_potentials_certified(amounts, t);
    }
    EXPECT_EQ(icont, 0);
    EXPECT_NEAR(result("T", 0, 0), 1000.0, 1e-9);
}

}  // namespace
}  // namespace qv
