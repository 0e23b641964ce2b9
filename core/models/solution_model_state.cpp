// Reset of the fraction record of the solution models.
#include "models/solution_model_state.hpp"

namespace qv {

void reset_solution_model_state() { solution_model_state = SolutionModelState{}; }

}  // namespace qv
