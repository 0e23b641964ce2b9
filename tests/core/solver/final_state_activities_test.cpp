// The minimiser's final state holds ln activities once it has ended, fresh or continued: a present
// pure phase at 0, every gas constituent at its place on the plane of the component potentials
// (the ln of its mole fraction, the gas being ideal), an absent pure phase below 0 by its own
// distance from that plane. The driving forces and amount changes of its passes stay in its work
// record, and the reported activities are formed from these.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "support/calculation.hpp"
#include "support/equilibrium_certificate.hpp"

namespace qv::testing {
namespace {

// co_gas_graphite.dat: G = a + b T (J/mol) of the nine gas species in file order, then graphite;
// stoichiometry (C, O).
struct Species {
    double a;
    double b;
    double c;
    double o;
};
const std::vector<Species> kGas = {{-110530.0, -197.660, 1, 1}, {-393520.0, -213.790, 1, 2}, {0.0, -205.150, 0, 2},
                                   {249170.0, -161.060, 0, 1},  {716680.0, -158.100, 1, 0},   {830460.0, -199.400, 2, 0},
                                   {839960.0, -237.200, 3, 0},  {286600.0, -233.100, 2, 1},   {142670.0, -238.930, 0, 3}};
constexpr Species kGraphite{0.0, -5.740, 1, 0};

// ln activity of a species on the plane of the potentials mu (J/mol), at T and P (bar): a gas
// species' activity is its fugacity over P.
double plane_ln_activity(const Species& s, const std::vector<double>& mu, double t, double p, bool gas)
{
    const double rt = kCertificateR * t;
    const double ln_a = (s.c * mu[0] + s.o * mu[1] - (s.a + s.b * t)) / rt;
    return gas ? ln_a - std::log(p) : ln_a;
}

struct ActivityCase {
    FileState state;
    bool graphite_present;
    double next_t;  // K of a continuation from it; 0: none
};

class FinalStateActivities : public ::testing::TestWithParam<ActivityCase> {};

void expect_final_activities(const FileState& s, bool graphite_present)
{
    const EquilibriumResults& r = equilibrium_results;
    const std::vector<double> mu = component_potentials(2);
    const std::int32_t gas = phase_index("GAS");
    for (std::int32_t c = 1; c <= static_cast<std::int32_t>(kGas.size()); ++c) {
        const int j = phase_table.first_constituent[gas] + c - 1;
        ASSERT_EQ(r.species_amount[j], result("A", gas, c)) << "slot of gas constituent " << c;
        const double ln_a = plane_ln_activity(kGas[c - 1], mu, s.t, s.p, true);
        EXPECT_NEAR(r.ln_activity[j], ln_a, 1e-7) << "gas constituent " << c;
        // Within the range of the amounts kept, the reported activity is the mole fraction.
        if (ln_a < std::log(kSmallestKept)) continue;
        EXPECT_NEAR(std::log(r.mole_fraction[j]), ln_a, 1e-7) << "gas constituent " << c;
        EXPECT_NEAR(result("AC", gas, c), std::exp(ln_a) * s.p, 1e-7 * std::exp(ln_a) * s.p) << "gas constituent " << c;
    }
    const int g = phase_table.pure_phase_constituent[phase_index("C(graphite)")];
    ASSERT_EQ(r.species_amount[g], result("A", phase_index("C(graphite)"), 0));
    if (graphite_present) {
        EXPECT_NEAR(r.ln_activity[g], 0.0, 1e-9);
    } else {
        const double ln_a = plane_ln_activity(kGraphite, mu, s.t, s.p, false);
        EXPECT_LT(ln_a, -1e-3);
        EXPECT_NEAR(r.ln_activity[g], ln_a, 1e-7);
        EXPECT_NEAR(result("AC", phase_index("C(graphite)"), 0), std::exp(ln_a), 1e-7 * std::exp(ln_a));
    }
}

TEST_P(FinalStateActivities, AreActivitiesOnThePlaneOfThePotentials)
{
    const ActivityCase& c = GetParam();
    FileState s = c.state;
    ASSERT_NO_FATAL_FAILURE(load_state(s));
    ASSERT_EQ(calculate(), 0);
    expect_final_activities(s, c.graphite_present);
    if (c.next_t > 0.0) {
        s.t = c.next_t;
        ASSERT_EQ(set_condition("T", 0, 0, s.t), 0);
        ASSERT_EQ(calculate(true), 0);
        expect_final_activities(s, c.graphite_present);
    }
    expect_general_certificate(s.amounts, s.t);
    expect_no_phase_below(s, component_potentials(2));
}

INSTANTIATE_TEST_SUITE_P(
    States, FinalStateActivities,
    ::testing::Values(
        // Carbon in excess: graphite beside a CO-rich gas, continued to a hotter state.
        ActivityCase{{"graphite_present", "co_gas_graphite.dat", 1000.0, 2.0, {2.0, 1.0}}, true, 1100.0},
        // Oxygen in excess: the gas alone, graphite below 1.
        ActivityCase{{"graphite_absent", "co_gas_graphite.dat", 1000.0, 0.5, {0.4, 1.0}}, false, 900.0},
        // Oxygen in wide excess, hot: CO2 and O2 with the carbon species far down.
        ActivityCase{{"oxygen_rich", "co_gas_graphite.dat", 1500.0, 1.0, {1.0, 2.5}}, false, 0.0}),
    [](const ::testing::TestParamInfo<ActivityCase>& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv::testing
