// The process-wide fraction record of the solution models.
#include "models/solution_model_state.hpp"

namespace qv {

SolutionModelState solution_model_state;

void reset_solution_model_state() { solution_model_state = SolutionModelState{}; }

}  // namespace qv
