// Step preparation: supply of the components, components leaving the step, the phase limit, bounds.
#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "solver/iterations/solve_minimisation_step.hpp"

#include <gtest/gtest.h>

#include "support/assemblage_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// Phase 1 holds A (component 1) and phase 2 holds B (component 2); phase 1 is active.
void two_single_solutions(double b_1, double b_2)
{
    reset_assemblage_records(2);
    const int p1 = add_solution(" IDMX ", 1);
    const int p2 = add_solution(" IDMX ", 1);
    set_species(1, {1.0, 0.0}, 0.0);
    set_species(2, {0.0, 1.0}, 0.0);
    phase_status.phase_state[p1] = PhaseClass::candidate;
    phase_status.phase_state[p2] = PhaseClass::candidate;
    loaded_system.system_counts.mixture_constituent_count = 2;
    loaded_system.system_counts.first_condensed_constituent = 3;
    loaded_system.system_counts.last_component_slot = 4;
    auto& as = assemblage_state;
    as.row_value[1] = b_1;
    as.row_value[2] = b_2;
    as.phase_list[1] = p1;
    as.active_count = 1;
    as.assemblage_size = 1;
    auto& er = equilibrium_results;
    er.species_amount[1] = 1.0;
    er.phase_amount[p1] = 1.0;
    er.mole_fraction[1] = 1.0;
    auto& mw = minimiser_work;
    mw.smallest_amount = 1e-3;
    mw.largest_amount = 1.0;
    mw.constituent_bound[1] = 0.5;
    mw.constituent_bound[2] = 1e75;
}

TEST(SolveMinimisationStep, ComponentOnlyInactivePhasesCarryFails)
{
    two_single_solutions(1.0, 1.0);
    EXPECT_FALSE(solve_minimisation_step(StepStart::fresh));
}

TEST(SolveMinimisationStep, UncarriedZeroAmountComponentLeavesTheStep)
{
    // Component 1 has amount 0 and only the inactive phase 1 carries it: its row moves behind
    // the step rows and A is kept out of this step.
    two_single_solutions(0.0, 1.0);
    auto& as = assemblage_state;
    as.phase_list[1] = 2;
    auto& er = equilibrium_results;
    er.species_amount[1] = 0.0;
    er.phase_amount[1] = 0.0;
    er.species_amount[2] = 1.0;
    er.phase_amount[2] = 1.0;
    EXPECT_TRUE(solve_minimisation_step(StepStart::continued));
    EXPECT_EQ(as.row_value[1], 1.0);
    EXPECT_EQ(as.row_value[2], 0.0);
    EXPECT_EQ(as.a(2, 1), 1.0);
    EXPECT_EQ(as.a(1, 2), 1.0);
    EXPECT_EQ(as.determined_rows, 1);
    EXPECT_EQ(phase_status.constituent_code[1], ConstituentCode::candidate_withheld);
    EXPECT_EQ(calculation_control.phase_count_limit, 1);
    // Once the component has an amount and an active phase carries it, the next preparation
    // takes A back.
    as.row_value[2] = 0.5;
    as.phase_list[2] = 1;
    as.active_count = 2;
    as.assemblage_size = 2;
    er.species_amount[1] = 0.5;
    er.phase_amount[1] = 0.5;
    EXPECT_TRUE(solve_minimisation_step(StepStart::continued));
    EXPECT_EQ(phase_status.constituent_code[1], ConstituentCode::candidate);
    EXPECT_EQ(as.determined_rows, 2);
}

TEST(SolveMinimisationStep, ZeroAmountComponentOfOnePhaseLowersThePhaseLimit)
{
    // Component 1 has amount 0 and only phase 1 carries it: phases 1 and 2 cannot coexist.
    two_single_solutions(0.0, 1.0);
    auto& as = assemblage_state;
    as.phase_list[2] = 2;
    as.active_count = 2;
    as.assemblage_size = 2;
    equilibrium_results.species_amount[2] = 1.0;
    equilibrium_results.phase_amount[2] = 1.0;
    EXPECT_FALSE(solve_minimisation_step(StepStart::continued));
    EXPECT_EQ(calculation_control.phase_count_limit, 1);
}

TEST(SolveMinimisationStep, MorePhasesThanComponentsFails)
{
    reset_assemblage_records(1);
    const int p = add_solution(" IDMX ", 1);
    set_species(1, {1.0}, 0.0);
    phase_status.phase_state[p] = PhaseClass::candidate;
    add_pure_phase({1.0}, -1.0);
    loaded_system.system_counts.mixture_constituent_count = 1;
    auto& as = assemblage_state;
    as.row_value[1] = 1.0;
    as.phase_list[1] = p;
    as.active_count = 1;
    as.pure_list[1] = 2;
    as.pure_count = 1;
    as.assemblage_size = 2;
    equilibrium_results.species_amount[1] = 0.5;
    equilibrium_results.species_amount[2] = 0.5;
    equilibrium_results.phase_amount[p] = 0.5;
    EXPECT_FALSE(solve_minimisation_step(StepStart::continued));
    EXPECT_EQ(calculation_control.phase_count_limit, 1);
}

TEST(SolveMinimisationStep, FreshStartCutsStartAmountsToTheirBounds)
{
    for (StepStart start : {StepStart::fresh, StepStart::continued}) {
        two_single_solutions(1.0, 0.0);
        ASSERT_TRUE(solve_minimisation_step(start));
        EXPECT_EQ(equilibrium_results.species_amount[1], start == StepStart::fresh ? 0.5 : 1.0);
        EXPECT_EQ(assemblage_state.pure_unknown_base, assemblage_state.determined_rows + 1);
    }
}

}  // namespace
}  // namespace qv
