/*
 * Copies the core state's global records into a caller's snapshot and writes them back, so that a
 * side calculation can be undone. take fills the snapshot; both ways back share one helper for
 * what a minimisation changes, and restore adds the records of the result step. The copies are
 * plain assignments between globals and snapshot members, so a snapshot must have been taken
 * before it is restored.
 */
#include "solver/solver_snapshot.hpp"

#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/relaxation_seed.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/system_totals.hpp"
#include "solver/shared/target_search_state.hpp"

namespace qv {

// Member by member into the snapshot: building the parts as temporaries first copied each record twice.
void take(SolverSnapshot& s)
{
    s.evaluation.partial_properties = partial_properties;
    s.evaluation.species_property_work = species_property_work;
    s.evaluation.fluid_eos_work = fluid_eos_work;
    s.evaluation.cp_form_data = cp_form_data;
    s.evaluation.solution_model_state = solution_model_state;
    s.evaluation.excess_model_work = excess_model_work;
    s.evaluation.cell_model_work = cell_model_work;
    s.evaluation.pair_model_work = pair_model_work;
    s.evaluation.composition_range_markers = composition_range_markers;
    s.evaluation.water_block = water_block;
    s.evaluation.quadruplet_model_work = quadruplet_model_work;
    // Saved for reference only: neither restore writes this count back, so evaluations spent on a
    // side trial stay counted.
    s.evaluation.solution_evaluations = solution_evaluations;
    s.solver.iteration_work = iteration_work;
    s.solver.system_totals = system_totals;
    s.solver.minimiser_work = minimiser_work;
    s.solver.linear_solver_work = linear_solver_work;
    s.solver.assemblage_state = assemblage_state;
    s.solver.target_search_state = target_search_state;
    s.results.equilibrium_results = equilibrium_results;
    s.results.reported_results = reported_results;
    s.results.result_work = result_work;
    s.results.relaxation_seed = relaxation_seed;
    s.phase_status = phase_status;
    s.control = calculation_control;
    s.conditions = condition_list;
}

namespace {

// The common part of both restores. A record that minimisations write belongs here; one that only
// the result step writes belongs in restore, or the cheaper way back loses its saving.
void restore_minimised_records(const SolverSnapshot& s)
{
    partial_properties = s.evaluation.partial_properties;
    species_property_work = s.evaluation.species_property_work;
    fluid_eos_work = s.evaluation.fluid_eos_work;
    cp_form_data = s.evaluation.cp_form_data;
    solution_model_state = s.evaluation.solution_model_state;
    excess_model_work = s.evaluation.excess_model_work;
    cell_model_work = s.evaluation.cell_model_work;
    pair_model_work = s.evaluation.pair_model_work;
    composition_range_markers = s.evaluation.composition_range_markers;
    water_block = s.evaluation.water_block;
    quadruplet_model_work = s.evaluation.quadruplet_model_work;
    iteration_work = s.solver.iteration_work;
    system_totals = s.solver.system_totals;
    minimiser_work = s.solver.minimiser_work;
    linear_solver_work = s.solver.linear_solver_work;
    assemblage_state = s.solver.assemblage_state;
    target_search_state = s.solver.target_search_state;
    // Restored here although it sits among the results, because the start and the minimiser write
    // amounts, fractions and potentials into it.
    equilibrium_results = s.results.equilibrium_results;
    phase_status = s.phase_status;
    // Brings back the calculation code as well, so the outcome of a side trial has to be read
    // before the restore.
    calculation_control = s.control;
    condition_list = s.conditions;
}

}  // namespace

void restore(const SolverSnapshot& s)
{
    restore_minimised_records(s);
    reported_results = s.results.reported_results;
    result_work = s.results.result_work;
    relaxation_seed = s.results.relaxation_seed;
}

// If the result step has run since the take, this leaves its three records as the trial wrote
// them; restore is needed then.
void restore_after_minimisations(const SolverSnapshot& s) { restore_minimised_records(s); }

}  // namespace qv
