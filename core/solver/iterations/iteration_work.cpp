// The evaluation budget of the minimisation iterations.
#include "solver/iterations/iteration_work.hpp"

#include "models/solution_gibbs_energy.hpp"

namespace qv {

bool evaluations_spent()
{
    return solution_evaluations - iteration_work.first_evaluation >= kMaxMinimisationEvaluations;
}

}  // namespace qv
