// Rank of the component-row coefficients of a list of species, by the solver's rank steps.
#pragma once

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/linear_solver.hpp"

namespace qv::solver {

// Loads one equation per listed species (entries 1..count of `species`; the entry `zeroed`, when
// positive, as a row of zeros) over the component rows first_row..last_row into the solver
// matrix and returns the number of rank steps (cut 1e8) made before the first without a pivot.
template <class List>
int species_rank(const List& species, int count, int first_row, int last_row, int zeroed = 0)
{
    const int columns = last_row - first_row + 1;
    if (count <= 0 || columns <= 0) return 0;
    auto& lw = linear_solver_work;
    for (int i = 1; i <= count; ++i) {
        for (int c = 1; c <= columns; ++c) {
            lw.a(i, c) = i == zeroed ? 0.0 : assemblage_state.a(species[i], first_row + c - 1);
        }
    }
    return test_matrix_rank(count, columns);
}

}  // namespace qv::solver
