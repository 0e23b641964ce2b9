// Component basis: open rows first, rank of the constituent rows, dependent rows moved behind.
#include "solver/start/choose_component_basis.hpp"

#include <utility>

#include "data/phase_status.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

void exchange_rows(int a, int b)
{
    AssemblageState& s = assemblage_state;
    MinimiserWork& m = minimiser_work;
    std::swap(s.row_value[a], s.row_value[b]);
    std::swap(s.row_saved_value[a], s.row_saved_value[b]);
    std::swap(s.basis_species[a], s.basis_species[b]);
    for (int j = 1; j <= system_counts.last_component_slot; ++j) {
        std::swap(s.row_stoichiometry(a, j), s.row_stoichiometry(b, j));
        std::swap(m.saved_row_stoichiometry(a, j), m.saved_row_stoichiometry(b, j));
    }
}

// Rank of the constituents with code above 1 over rows 1..columns; column `replaced` holds row
// `source` instead (0: none).
int constituent_rank(int columns, int replaced, int source)
{
    LinearSolverWork& w = linear_solver_work;
    const AssemblageState& s = assemblage_state;
    int rows = 0;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (is_excluded(phase_status.constituent_code[j])) continue;
        ++rows;
        for (int c = 1; c <= columns; ++c) w.a(rows, c) = s.a(j, c == replaced ? source : c);
    }
    return test_matrix_rank(rows, columns);
}

}  // namespace

void choose_component_basis()
{
    AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    const int npot = control.potential_condition_count;

    // Open rows to the front of the mass-balance rows, in their order.
    s.rank_rows = npot;
    for (int k = npot + 1; k <= s.row_count; ++k) {
        if (s.basis_species[k] != -1) continue;
        ++s.rank_rows;
        if (k != s.rank_rows) exchange_rows(k, s.rank_rows);
    }

    for (int j = 1; j <= system_counts.species_count; ++j) {
        equilibrium_results.species_amount[j] = 0.0;
        if (phase_status.constituent_code[j] == ConstituentCode::candidate && is_dormant(j)) phase_status.constituent_code[j] = ConstituentCode::takes_part;
    }

    s.row_count = constituent_rank(s.rank_rows, 0, 0);
    minimiser_work.free_component_count = s.row_count - npot;
    if (minimiser_work.free_component_count <= 0) {
        control.calculation_code = kCalcNoIndependentAmount;
        return;
    }

    int k = s.first_free_row;
    while (s.row_count < s.rank_rows) {
        const int last = s.rank_rows;
        --s.rank_rows;
        while (k < s.row_count) {
            if (s.row_value[k] == 0.0) {
                ++k;
                continue;
            }
            if (constituent_rank(s.rank_rows, k, last) >= s.row_count) {
                if (k < last) exchange_rows(k, last);
                break;
            }
            ++k;
        }
    }

    for (int d = s.row_count + 1; d <= system_counts.component_count; ++d) {
        if (s.row_value[d] != 0.0) {
            control.calculation_code = kCalcMassBalanceUnsolved;
            return;
        }
    }
}

}  // namespace qv
