// Small hand-built assemblages for the tests of the minimiser's iteration and assemblage routines.
#pragma once

#include <initializer_list>

#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "model_fixture.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv::testing {

// Every record the minimiser reads, at its load state, with T = 1000 K and one component row
// per system component.
inline void reset_assemblage_records(int components)
{
    reset_model_records();  // its TQINI puts the minimiser's work and assemblage back to their load state
    calculation_control.potential_condition_count = 0;
    calculation_control.phase_count_limit = 0;
    calculation_control.calculation_code = kCalcDone;
    calculation_control.input_mode = InputMode{InputSource::global_conditions};
    calculation_control.volume = 0.0;
    calculation_control.target = qv::Target{};
    calculation_control.target_index = 0;
    set_state(1000.0);
    loaded_system.system_counts.component_count = components;
    loaded_system.system_counts.first_phase = 1;
    assemblage_state.row_count = components;
    assemblage_state.first_free_row = 1;
    assemblage_state.determined_rows = components;
    assemblage_state.first_open_row = components + 1;
    assemblage_state.rank_rows = components;
}

// Gives slot j its coefficients in the component rows and its standard potential (G/RT).
inline void set_species(int j, std::initializer_list<double> rows, double g0)
{
    int k = 0;
    for (double a : rows) assemblage_state.a(j, ++k) = a;
    equilibrium_results.standard_potential[j] = g0;
    phase_status.constituent_code[j] = ConstituentCode::candidate;
    equilibrium_results.constituent_class[j] = 7;
    qv::loaded_system.constituent_status.status[j] = ' ';
}

// Appends a mixture phase without copies; its copy list names the phase itself, as the reader
// leaves it.
inline int add_solution(const char* model, int constituents)
{
    const int p = add_phase(model, constituents);
    for (int e = 0; e <= 2; ++e) loaded_system.phase_copy_table.copy_list(p, e) = p;
    return p;
}

// Appends a pure condensed phase of one new species; returns the phase number.
inline int add_pure_phase(std::initializer_list<double> rows, double g0)
{
    auto& c = loaded_system.system_counts;
    const int j = ++c.species_count;
    if (c.first_condensed_constituent == 0 || c.first_condensed_constituent > j) c.first_condensed_constituent = j;
    const int ph = c.phase_count < c.mixture_phase_count + 1 ? c.mixture_phase_count + 1 : c.phase_count + 1;
    c.phase_count = ph;
    c.condensed_group = c.mixture_phase_count + 1;
    qv::loaded_system.species_table.pure_phase[j] = ph;
    loaded_system.phase_table.pure_phase_constituent[ph] = j;
    phase_status.species_of_phase[ph] = j;
    loaded_system.phase_group_data.constituent_phase[j] = c.condensed_group;
    equilibrium_results.order_index[j] = j;
    set_species(j, rows, g0);
    phase_status.constituent_code[j] = ConstituentCode::candidate_withheld;
    return ph;
}

// Component potentials (chemical potential / RT) of rows 1, 2, ...
inline void set_potentials(std::initializer_list<double> values)
{
    int k = 0;
    for (double v : values) linear_solver_work.solution[++k] = v;
}

}  // namespace qv::testing
