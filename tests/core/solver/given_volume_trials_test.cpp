// Equilibria at a given volume as a volume map's boundary search computes them: the phases
// outside the near-side set are only rated, and their activities must belong to the pressure the
// gas ends at, not to one the minimiser passed through on the way.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/calculation.hpp"
#include "data/data_model.hpp"
#include "setup/calculation_control.hpp"
#include "quorvin/tq.h"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/solve_equilibrium.hpp"
#include "solver/target_search_in_limits.hpp"
#include "solver/shared/target_search_state.hpp"

namespace qv {
namespace {

using testing::map_step;
using testing::phase_index;
using testing::result;
using testing::set_condition;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core
constexpr double kT = 1200.0;
constexpr Target kRestricted{.kind = TargetKind::boundary_search};

// AB(s) = A(s) + B(g), 1 mol A and 1 mol B at 1200 K: while AB(s) is left the gas is pure B at
// P_eq = exp(-4000 / (1200 R)) bar; AB(s) is used up at Vb = R 1200 / (100 P_eq) dm3.
double decomposition_pressure() { return std::exp(-4000.0 / (kR * kT)); }
double boundary_volume() { return kR * kT / (100.0 * decomposition_pressure()); }

// The two end calls of a volume map from 1000 dm3 down to 20 dm3 leave the near side of the
// first boundary search as {GAS, A(s)}, with AB(s) kept out.
void start_volume_map_from_above()
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    ASSERT_EQ(map_step("VF", 1000.0, 20.0).info, 0);
    ASSERT_EQ(map_step("VN").info, 0);
}

class RestrictedTrialAtGivenVolume : public ::testing::TestWithParam<double> {};

// With AB(s) kept out all of B stays in the gas, so P = R T / (100 V) on both sides of Vb and
// ln a(AB) = ln(P / P_eq) = ln(Vb / V): negative past the boundary, positive before it.
TEST_P(RestrictedTrialAtGivenVolume, TheExcludedSolidIsRatedAtTheFinalPressure)
{
    ASSERT_NO_FATAL_FAILURE(start_volume_map_from_above());
    const int gas = phase_index("GAS");
    const int a = phase_index("A(s)");
    const int ab = phase_index("AB(s)");
    TargetSearchState& s = target_search_state;
    ASSERT_TRUE(s.stable_previous[gas] && s.stable_previous[a]);
    ASSERT_FALSE(s.stable_previous[ab]);

    CalculationControl& c = calculation_control;
    const double v = boundary_volume() * GetParam();
    c.target = kRestricted;
    c.volume = v;
    solve_equilibrium(kStartFresh);
    ASSERT_EQ(c.calculation_code, kCalcDone);
    const double p = kR * kT / (100.0 * v);
    const double expected = std::log(boundary_volume() / v);
    EXPECT_NEAR(c.pressure, p, 1e-9 * p);
    // What the minimiser leaves for the constituent of AB(s) ...
    const int j = phase_table.pure_phase_constituent[ab];
    EXPECT_NEAR(equilibrium_results.ln_activity[j], expected, 1e-9);

    // ... and the phase value the boundary search reads after the result step.
    compute_equilibrium_results();
    record_stable_phases();
    EXPECT_NEAR(s.phase_value[ab], expected, 1e-9);
    EXPECT_TRUE(s.stable_now[gas]);
    EXPECT_TRUE(s.stable_now[a]);
    EXPECT_FALSE(s.stable_now[ab]);
    EXPECT_NEAR(equilibrium_results.phase_amount[gas], 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(AroundTheBoundary, RestrictedTrialAtGivenVolume,
                         ::testing::Values(1.05, 1.001, 0.999, 0.95, 0.5));

class FullEquilibriumAtGivenVolume : public ::testing::TestWithParam<double> {};

// Past Vb all of B is gas at P = R T / (100 V) and AB(s) is left at activity Vb / V; short of it
// the gas stays at P_eq and holds n = V / Vb mol, the rest of B stays in AB(s).
TEST_P(FullEquilibriumAtGivenVolume, TakesUpOrDropsTheSolidAsTheClosedFormSays)
{
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    const double ratio = GetParam();
    const double v = boundary_volume() * ratio;
    ASSERT_EQ(set_condition("VT", 0, 0, v), 0);
    const double vals[2] = {0.0, 0.0};
    const std::int32_t zero = 0;
    std::int32_t info = 0;
    TQCE(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);
    const bool past = ratio > 1.0;
    const double p = past ? kR * kT / (100.0 * v) : decomposition_pressure();
    const double gas = past ? 1.0 : ratio;
    // The pressure search stops once ln P is known to 1e-6.
    EXPECT_NEAR(result("P"), p, 1e-6 * p);
    EXPECT_NEAR(result("A", phase_index("GAS"), 1), gas, 1e-6);
    EXPECT_NEAR(result("A", phase_index("AB(s)"), 1), 1.0 - gas, 1e-6);
    EXPECT_NEAR(result("AC", phase_index("AB(s)")), past ? 1.0 / ratio : 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(AroundTheBoundary, FullEquilibriumAtGivenVolume,
                         ::testing::Values(1.05, 1.001, 0.999, 0.99, 0.5));

// A pressure search has evaluations of its own, whatever a solve before it in the same
// calculation used up: left spent by one map trial whose search ran out of them (7), every later
// trial's search failed at once, stepped down to the lowest pressure and ended the map with 711,
// even at the map's start volume. The search here starts from the equilibrium at another volume
// with the budget spent and must reach the closed form at its own.
struct SpentBudgetCase {
    double from;  // of Vb, the volume solved before
    double to;    // of Vb, the volume searched
};

class PressureSearchAfterSpentBudget : public ::testing::TestWithParam<SpentBudgetCase> {};

TEST_P(PressureSearchAfterSpentBudget, ReachesTheClosedForm)
{
    const SpentBudgetCase& c = GetParam();
    testing::start_clean();
    ASSERT_EQ(testing::read_ascii("decomposition.dat"), 0);
    ASSERT_EQ(set_condition("IA", 0, 1, 1.0), 0);
    ASSERT_EQ(set_condition("IA", 0, 2, 1.0), 0);
    ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
    ASSERT_EQ(set_condition("VT", 0, 0, c.from * boundary_volume()), 0);
    const double vals[2] = {0.0, 0.0};
    const std::int32_t zero = 0;
    std::int32_t info = 0;
    TQCE(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);

    CalculationControl& control = calculation_control;
    const double v = c.to * boundary_volume();
    control.volume = v;
    iteration_work.evaluations_exhausted = true;
    search_constant_volume_pressure(GivenVolumeBefore::solved);
    ASSERT_FALSE(control.calculation_code.failed()) << control.calculation_code.number();
    const double p = c.to > 1.0 ? kR * kT / (100.0 * v) : decomposition_pressure();
    EXPECT_NEAR(control.pressure, p, 1e-6 * p);
    EXPECT_NEAR(control.total_volume, v, 1e-6 * v);
}

INSTANTIATE_TEST_SUITE_P(AcrossTheBoundary, PressureSearchAfterSpentBudget,
                         ::testing::Values(SpentBudgetCase{2.0, 0.5}, SpentBudgetCase{0.5, 2.0},
                                           SpentBudgetCase{4.0, 1.5}));

}  // namespace
}  // namespace qv
