// The minimiser's linear system: the dense solver on the process-wide LinearSolverWork.
#pragma once

#include "platform/dense_linear_solver.hpp"

namespace qv {

// Scratch between calls: other solver routines borrow column 1 as a temporary vector.
extern LinearSolverWork& linear_solver_work;

inline bool eliminate_pivot_column(EliminationStep step, int first_row, int k, int n, int m, double cut)
{
    return eliminate_pivot_column(linear_solver_work, step, first_row, k, n, m, cut);
}

inline void solve_linear_system(int first, int last_row, int n) { solve_linear_system(linear_solver_work, first, last_row, n); }

[[nodiscard]] inline int test_matrix_rank(int rows, int unknowns) { return test_matrix_rank(linear_solver_work, rows, unknowns); }

}  // namespace qv
