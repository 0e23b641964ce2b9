// TQINI and a fresh read give the same answers whatever ran before them: each earlier use of the
// core below leaves records that a later calculation or evaluation reads, unless the
// initialisation and the read put every one of them back to its state at load.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "setup/calculation_control.hpp"
#include "quorvin/tq.h"
#include "support/equilibrium_certificate.hpp"
#include "support/result_state_fixture.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/results/evaluate_given_phase_composition.hpp"
#include "solver/shared/system_totals.hpp"

namespace qv::testing {
namespace {

// The temperatures of the boundaries a temperature map from `start` to `end` reports.
std::vector<double> temperature_boundaries(double start, double end)
{
    std::vector<double> found;
    MapStep s = map_step("TF", start, end);
    EXPECT_EQ(s.info, 0);
    s = map_step("TN");
    for (int calls = 0; s.icont > 0 && s.info == 0 && calls < 20; ++calls) {
        s = map_step("TN");
        EXPECT_EQ(s.info, 0);
        if (s.info != 0) break;
        double t = 0.0;
        std::int32_t info = 0;
        const std::int32_t zero = 0;
        TQGETR("T", 1, &zero, &zero, &t, &info);
        found.push_back(t);
    }
    return found;
}

// What ran before.
struct History {
    const char* id;
    std::function<void()> run;
};

void eutectic_map()
{
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
    static_cast<void>(temperature_boundaries(800.0, 1300.0));
}

// A stream's liquid composition evaluated as given (it stays in the results the solver reads).
void given_liquid_composition()
{
    ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
    calculation_control.temperature = 900.0;
    calculation_control.pressure = 1.0;
    calculation_control.rt = kCertificateR * 900.0;
    const int p = system_counts.first_phase;
    const int f = phase_table.first_constituent[p];
    equilibrium_results.mole_fraction[f] = 1.0;
    equilibrium_results.mole_fraction[f + 1] = 3.0;
    equilibrium_results.phase_driving_force[p] = 4.0;
    evaluate_given_phase_composition(p);
}

void carbon_oxygen_calculation()
{
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.5), 0);
    ASSERT_EQ(set_condition("T", 0, 0, 1200.0), 0);
    ASSERT_EQ(calculate(), 0);
}

void varied_conditions_left_set()
{
    ASSERT_EQ(read_ascii("minimiser_regular_gap.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.5), 0);
    const double vals[2] = {0.1, 0.9};
    const std::int32_t p = 1;
    const std::int32_t c = 2;
    std::int32_t info = 0;
    TQCE("IA0", 3, &p, &c, vals, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(map_step("IAF", 0.1, 0.9, 1, 2).info, 0);
}

class FreshStart : public ::testing::TestWithParam<History> {
protected:
    void SetUp() override
    {
        start_clean();
        GetParam().run();
        start_clean();
    }
};

// The regular solution in two copies, x_B = 0.2, L = 3 R 1000 J: the second liquid separates at
// ln 4 = L 0.6 / (R T).
TEST_P(FreshStart, TemperatureMapThroughTheGapFindsTheBinodal)
{
    ASSERT_EQ(read_ascii("minimiser_regular_gap.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 0.8), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 0.2), 0);
    const std::vector<double> t = temperature_boundaries(1100.0, 1400.0);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0], 3.0 * 1000.0 * 0.6 / std::log(4.0), 1e-3);
}

// 0.5 O2, 1.5 CO, 1 CO2 in the ideal gas at 1 bar and 2 mol C(diamond) at 1000 K: G of the system
// from the coefficients of the file.
TEST_P(FreshStart, EvaluatedTotalsFollowFromTheData)
{
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    const double t = 1000.0;
    set_evaluated_amounts();
    const double* n = kEvaluatedAmounts;
    compute_phase_integral_properties();

    double g = 2.0 * gibbs_energy(5, t);
    for (int j = 1; j <= 3; ++j) g += n[j - 1] * (gibbs_energy(j, t) + kCertificateR * t * std::log(n[j - 1] / 3.0));
    EXPECT_NEAR(system_totals.equilibrium[4], g, 1e-6 * std::fabs(g));
}

INSTANTIATE_TEST_SUITE_P(After, FreshStart,
                         ::testing::Values(History{"nothing", [] {}}, History{"a_map", eutectic_map},
                                           History{"a_given_composition", given_liquid_composition},
                                           History{"a_calculation", carbon_oxygen_calculation},
                                           History{"varied_conditions", varied_conditions_left_set}),
                         [](const ::testing::TestParamInfo<History>& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace qv::testing
