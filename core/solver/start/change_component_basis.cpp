// Basis change of the determined component rows, undone when it would move an open row.
#include "solver/start/change_component_basis.hpp"

#include <cmath>
#include <utility>

#include "solver/shared/assemblage_state.hpp"
#include "solver/start/copy_component_matrix.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

// Total of row k in the new basis: the basis amounts times their species' new compositions.
double row_total(int k)
{
    const AssemblageState& s = assemblage_state;
    double sum = 0.0;
    // The sum runs past determined_rows to row_count, so species of rows that keep their basis
    // contribute too.
    for (int i = s.first_free_row; i <= s.row_count; ++i) {
        const double term = s.basis_amount[i] * s.a(s.basis_species[i], k);
        sum = cut_sum(sum + term, term, kSolveCut);
    }
    return sum;
}

}  // namespace

void change_component_basis()
{
    AssemblageState& s = assemblage_state;
    MinimiserWork& m = minimiser_work;
    const int last_slot = system_counts.last_component_slot;
    // Saved before the matrix changes, since the undo below restores values and stoichiometry from
    // these copies.
    for (int k = 1; k <= s.row_count; ++k) {
        s.row_saved_value[k] = s.row_value[k];
        for (int j = 1; j <= last_slot; ++j) m.saved_row_stoichiometry(k, j) = s.row_stoichiometry(k, j);
    }
    // The swap shows copy_component_matrix the candidates as basis and parks the old species in
    // basis_candidate.
    for (int i = s.first_free_row; i <= s.determined_rows; ++i) {
        std::swap(s.basis_species[i], iteration_work.basis_candidate[i]);
    }
    copy_component_matrix(s.determined_rows, s.row_count);
    // The old species return because basis_amount still belongs to them; row_total would otherwise
    // multiply amounts by the wrong species' compositions.
    for (int i = s.first_free_row; i <= s.determined_rows; ++i) s.basis_species[i] = iteration_work.basis_candidate[i];

    for (int k = s.first_open_row; k <= s.row_count; ++k) {
        const double total = row_total(k);
        // Amounts 0.5 and 0.25 with entries 1 and -2 cancel to 0 and pass; entries 1 and -1 leave
        // 0.25 and undo everything.
        if (std::fabs(total) > 1e-13) {
            for (int r = 1; r <= s.row_count; ++r) {
                s.row_value[r] = s.row_saved_value[r];
                for (int j = 1; j <= last_slot; ++j) s.row_stoichiometry(r, j) = m.saved_row_stoichiometry(r, j);
            }
            s.determined_rows = 0;
            return;
        }
        // Clears the rounding residue the tolerance let through.
        s.row_value[k] = 0.0;
    }
    // Reached only once every open row has passed.
    for (int k = s.first_free_row; k <= s.determined_rows; ++k) s.row_value[k] = row_total(k);
}

}  // namespace qv
