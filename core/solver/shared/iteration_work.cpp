// The evaluation budget of the minimisation iterations.
#include "solver/shared/iteration_work.hpp"

#include "data/data_model.hpp"
#include "models/solution_gibbs_energy.hpp"

namespace qv {

bool evaluations_spent()
{
    IterationWork& w = iteration_work;
    if (w.evaluations_exhausted) return true;
    // Leaves the exhausted flag unset, so this bound stops counting once the end is put back to 0.
    if (w.search_evaluation_end != 0 && solution_evaluations >= w.search_evaluation_end) return true;
    if (solution_evaluations - w.first_evaluation < kMaxMinimisationEvaluations) return false;
    // From here on the first test answers at once.
    w.evaluations_exhausted = true;
    return true;
}

}  // namespace qv
