// Row potential of a species in the field of the component potentials, with the absent marker.
#pragma once

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv::solver {

// Sum over rows 1..rows of A(j, k) times the potential of row k (LinearSolverWork::solution).
// Sets `absent` when a row with a non-zero coefficient holds the absent-component marker kTiny.
inline double row_potential(int j, int rows, bool& absent)
{
    absent = false;
    double sum = 0.0;
    for (int k = 1; k <= rows; ++k) {
        const double a = assemblage_state.a(j, k);
        if (a == 0.0) continue;
        const double x = linear_solver_work.solution[k];
        if (x == kTiny) absent = true;
        sum += a * x;
    }
    return sum;
}

// Whether species j has a non-zero coefficient in a row whose potential is the absent marker.
inline bool contains_absent_component(int j, int rows)
{
    // The marker alone decides: no sum, and the first marked row ends the look.
    for (int k = 1; k <= rows; ++k) {
        if (assemblage_state.a(j, k) != 0.0 && linear_solver_work.solution[k] == kTiny) return true;
    }
    return false;
}

}  // namespace qv::solver
