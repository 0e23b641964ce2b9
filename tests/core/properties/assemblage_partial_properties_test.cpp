// Partial properties after re-equilibration: the ideal liquid of A and B saturated with A(s)
// (G(A(l)) = G(B(l)) = 0, G(A(s)) = -10000 + 10 T J) keeps x(A) = exp(G(A(s))/RT) as the
// temperature steps, so A(l) takes the enthalpy of A(s) and B(l) the heat of the shifting
// solubility. Checked against these closed forms.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "setup/calculation_control.hpp"
#include "platform/file_units.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/compute_partial_properties.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"

namespace qv::testing {
namespace {

constexpr double kT = 900.0;
constexpr double kR = kCertificateR;
constexpr double kRT = kR * kT;

// x(A) of the saturated liquid and its temperature slope.
double saturated_fraction(double t) { return std::exp((-10000.0 + 10.0 * t) / (kR * t)); }
double saturated_slope(double t) { return saturated_fraction(t) * 10000.0 / (kR * t * t); }

class AssemblagePartialProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_clean();
        ASSERT_EQ(read_ascii("minimiser_eutectic.dat"), 0);
        ASSERT_EQ(set_condition("T", 0, 0, kT), 0);
        ASSERT_EQ(set_condition("IA", 0, 1, 0.9), 0);
        ASSERT_EQ(set_condition("IA", 0, 2, 0.1), 0);
        ASSERT_EQ(calculate(), 0);
        liquid_ = phase_index("LIQUID");
        a_liquid_ = constituent_index(liquid_, "A(l)");
        const double a = result("A", liquid_, a_liquid_);
        ASSERT_NEAR(a / result("A", liquid_, 0), saturated_fraction(kT), 1e-8);
    }
    void TearDown() override { close_all_units(); }

    std::int32_t liquid_ = 0;
    std::int32_t a_liquid_ = 0;
};

// H(B(l)) = R T^2 x'/(1 - x) and Cp(B(l)) its temperature derivative; A(l) follows A(s).
TEST_F(AssemblagePartialProperties, RelaxedPartialsOfTheSaturatedLiquid)
{
    const double x = saturated_fraction(kT);
    const double h_b = kR * kT * kT * saturated_slope(kT) / (1.0 - x);
    auto h_b_at = [](double t) { return kR * t * t * saturated_slope(t) / (1.0 - saturated_fraction(t)); };
    const double cp_b = (h_b_at(kT + 0.01) - h_b_at(kT - 0.01)) / 0.02;

    const auto potentials = linear_solver_work.solution;
    ASSERT_EQ(compute_partial_properties(PropertyList::assemblage, 1, system_counts.species_count, CompositionMode::relaxed),
              ModelStatus::ok);
    // The component potentials the minimiser keeps in the linear solution survive the relaxation.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(linear_solver_work.solution[k], potentials[k]);
    const PartialProperties& pp = partial_properties;
    EXPECT_NEAR(pp.gibbs_energy[1], std::log(x), 1e-9);
    EXPECT_NEAR(pp.enthalpy[1] * kRT, -10000.0, 1e-2);
    EXPECT_NEAR(pp.cp[1], 0.0, 1e-6);
    EXPECT_NEAR(pp.entropy[1] * kRT, (-10000.0 - kRT * std::log(x)) / kT, 1e-5);
    EXPECT_NEAR(pp.enthalpy[2] * kRT, h_b, 1e-3 * h_b);
    EXPECT_NEAR(pp.cp[2] * kRT, cp_b, 1e-2 * cp_b);
    EXPECT_EQ(calculation_control.temperature, kT);
    EXPECT_EQ(calculation_control.rt, kRT);
}

// The equilibrium heat capacity of the system follows the dissolving A(s): H = -10000 n(A(s))
// with n(A(s)) = 0.9 - 0.1 x/(1 - x), so Cp = 1000 x'/(1 - x)^2 J/K; the frozen one is 0.
TEST_F(AssemblagePartialProperties, SystemHeatCapacityIncludesTheSolubilityShift)
{
    const double x = saturated_fraction(kT);
    const double cp = 1000.0 * saturated_slope(kT) / ((1.0 - x) * (1.0 - x));
    EXPECT_NEAR(result("CP", 0, 0), cp, 1e-3 * cp);
    const double h = -10000.0 * (0.9 - 0.1 * x / (1.0 - x));
    EXPECT_NEAR(result("H", 0, 0), h, 1e-5 * std::fabs(h));  // amounts converged to about 1e-8
}

// One phase relaxed on its own: nothing in an ideal liquid moves, so the values are those of the
// current composition, where they used to be refused.
TEST_F(AssemblagePartialProperties, OnePhaseRelaxedAgreesWithItsCurrentComposition)
{
    const int f = phase_table.first_constituent[system_counts.first_phase];
    ASSERT_EQ(compute_partial_properties(PropertyList::all, f, f + 1, CompositionMode::current), ModelStatus::ok);
    const PartialProperties current = partial_properties;
    ASSERT_EQ(compute_partial_properties(PropertyList::all, f, f + 1, CompositionMode::relaxed), ModelStatus::ok);
    for (int j = f; j <= f + 1; ++j) {
        EXPECT_NEAR(partial_properties.gibbs_energy[j], current.gibbs_energy[j], 1e-10);
        EXPECT_NEAR(partial_properties.enthalpy[j], current.enthalpy[j], 1e-7);
        EXPECT_NEAR(partial_properties.cp[j], current.cp[j], 1e-7);
    }
}

// A given-volume minimisation asks for volumes between its step's solve and the step itself:
// the relaxation behind them takes its rows from the listed amounts and leaves the minimiser's
// rows, solution and moved constituents as they were, whatever they hold (here values no step
// would leave), and the calculation's code and potential conditions too.
TEST_F(AssemblagePartialProperties, RelaxationLeavesTheMinimisersStepAlone)
{
    // The liquid is ideal, so convex: its activity at most 1 leaves no composition below the plane.
    expect_general_certificate({0.9, 0.1}, kT);
    ASSERT_EQ(compute_partial_properties(PropertyList::assemblage, 1, system_counts.species_count, CompositionMode::relaxed),
              ModelStatus::ok);
    const PartialProperties plain = partial_properties;
    AssemblageState& a = assemblage_state;
    IterationWork& w = iteration_work;
    CalculationControl& control = calculation_control;
    a.determined_rows = 1;
    a.first_open_row = 5;
    a.pure_unknown_base = 9;
    a.inner_iteration = 4321;
    for (int k = 1; k <= kMaxComponents; ++k) a.row_value[k] = 100.0 + k;
    for (int u = 1; u <= kSolverOrderSlots; ++u) linear_solver_work.solution[u] = -3.0 * u;
    for (int i = 1; i <= kMaxConstituents; ++i) {
        w.free_constituent[i] = 1000 + i;
        w.free_phase_unknown[i] = 2000 + i;
    }
    w.free_constituent_count = 17;
    const CalculationCode code = control.calculation_code;
    const int potentials = control.potential_condition_count;
    const AssemblageState rows = a;
    const auto solution = linear_solver_work.solution;
    const IterationWork moved = w;

    ASSERT_EQ(compute_partial_properties(PropertyList::assemblage, 1, system_counts.species_count, CompositionMode::relaxed),
              ModelStatus::ok);
    for (int j = 1; j <= system_counts.species_count; ++j) {
        EXPECT_EQ(partial_properties.gibbs_energy[j], plain.gibbs_energy[j]) << j;
        EXPECT_EQ(partial_properties.enthalpy[j], plain.enthalpy[j]) << j;
        EXPECT_EQ(partial_properties.cp[j], plain.cp[j]) << j;
        EXPECT_EQ(partial_properties.volume[j], plain.volume[j]) << j;
    }
    EXPECT_EQ(a.determined_rows, rows.determined_rows);
    EXPECT_EQ(a.first_open_row, rows.first_open_row);
    EXPECT_EQ(a.pure_unknown_base, rows.pure_unknown_base);
    EXPECT_EQ(a.inner_iteration, rows.inner_iteration);
    for (int k = 1; k <= kMaxComponents; ++k) EXPECT_EQ(a.row_value[k], rows.row_value[k]) << k;
    for (int u = 1; u <= kSolverOrderSlots; ++u) EXPECT_EQ(linear_solver_work.solution[u], solution[u]) << u;
    for (int i = 1; i <= kMaxConstituents; ++i) {
        EXPECT_EQ(w.free_constituent[i], moved.free_constituent[i]) << i;
        EXPECT_EQ(w.free_phase_unknown[i], moved.free_phase_unknown[i]) << i;
    }
    EXPECT_EQ(w.free_constituent_count, moved.free_constituent_count);
    EXPECT_EQ(control.calculation_code, code);
    EXPECT_EQ(control.potential_condition_count, potentials);
}

// Without a listed phase the assemblage mode has nothing to evaluate; a list longer than the
// evaluation list is refused, so that the caller evaluates phase by phase.
TEST_F(AssemblagePartialProperties, EmptyAndOverfullAssemblages)
{
    partial_properties.cp[1] = 7.0;
    AssemblageState& a = assemblage_state;
    const AssemblageState saved = a;
    a.active_count = 0;
    EXPECT_EQ(compute_partial_properties(PropertyList::assemblage, 1, system_counts.species_count, CompositionMode::relaxed),
              ModelStatus::ok);
    EXPECT_EQ(partial_properties.cp[1], 7.0);
    a = saved;
    a.pure_count = 3;
    a.pure_list[2] = a.pure_list[1];
    a.pure_list[3] = a.pure_list[1];
    EXPECT_EQ(compute_partial_properties(PropertyList::assemblage, 1, system_counts.species_count, CompositionMode::relaxed),
              ModelStatus::model_not_built);
    a = saved;
}

}  // namespace
}  // namespace qv::testing
