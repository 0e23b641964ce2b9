// Storage of the minimiser's linear system.
#include "solver/iterations/linear_solver.hpp"

namespace qv {

LinearSolverWork linear_solver_work;

}  // namespace qv
