// The solver's parts of the core state: its work between steps and the results it leaves.
#pragma once

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/relaxation_seed.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/start_choice_state.hpp"
#include "solver/shared/system_totals.hpp"
#include "solver/shared/target_search_state.hpp"

namespace qv {

// Groups by value the records the solver works in, and in a second struct those it leaves as
// results, so each struct owns its parts and they share its lifetime.
struct SolverWork {
    IterationWork iteration_work;
    SystemTotals system_totals;
    MinimiserWork minimiser_work;
    LinearSolverWork linear_solver_work;
    AssemblageState assemblage_state;
    // Has to outlive a single solve: a boundary-search trial reads the near side's stable set from
    // this record to choose the phases its lowest-state test leaves out.
    TargetSearchState target_search_state;
    // The empty braces also initialise the record's arrays, which have no initialisers in their
    // own struct; both counts start at 0 either way.
    StartChoiceState start_choice_state{};
};

// These are input as well as output: a continued start goes on from the species amounts the last
// solve left in the equilibrium results.
struct SolverResults {
    EquilibriumResults equilibrium_results;
    ReportedResults reported_results;
    ResultWork result_work;
    RelaxationSeed relaxation_seed;
};

}  // namespace qv
