// The solver's parts of the core state: its work between steps and the results it leaves.
#pragma once

#include "solver/assemblage/assemblage_state.hpp"
#include "solver/iterations/iteration_work.hpp"
#include "solver/iterations/linear_solver.hpp"
#include "solver/iterations/minimiser_work.hpp"
#include "solver/iterations/system_totals.hpp"
#include "solver/results/equilibrium_results.hpp"
#include "solver/results/relaxation_seed.hpp"
#include "solver/results/result_work.hpp"
#include "solver/start/start_choice_state.hpp"
#include "solver/targets/target_search_state.hpp"

namespace qv {

// What one equilibrium calculation works on between its steps. SolverSnapshot holds a whole copy
// of this type, so a record added here enlarges each snapshot, yet it is saved and brought back
// only once take and restore_minimised_records name it too.
struct SolverWork {
    IterationWork iteration_work;
    SystemTotals system_totals;
    MinimiserWork minimiser_work;
    LinearSolverWork linear_solver_work;
    AssemblageState assemblage_state;
    TargetSearchState target_search_state;
    StartChoiceState start_choice_state{};
};

// Split from the work records since equilibrium_results changes during the start and the
// minimisation, while result_work and relaxation_seed change only after them.
struct SolverResults {
    EquilibriumResults equilibrium_results;
    ResultWork result_work;
    RelaxationSeed relaxation_seed;
};

}  // namespace qv
