// The square system of the mass-balance rows in the amounts of their basis constituents.
#include "solver/shared/solve_basis_amounts.hpp"

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/linear_solver.hpp"

namespace qv {

bool solve_basis_amounts()
{
    const AssemblageState& s = assemblage_state;
    LinearSolverWork& w = linear_solver_work;
    const int first = s.first_free_row;
    const int last = s.row_count;
    for (int k = first; k <= last; ++k) {
        w.b(k) = s.row_value[k];
        for (int i = first; i <= last; ++i) w.a(k, i) = s.a(s.basis_species[i], k);
    }
    solve_linear_system(first, last, last);
    bool regular = true;
    for (int k = first; k <= last; ++k) {
        regular = regular && w.a(k, k) != 0.0;
        if (w.solution[k] > -1e-15 && w.solution[k] < 0.0) w.solution[k] = 0.0;
    }
    return regular;
}

}  // namespace qv
