// Reset of the minimisation iterations' work record.
#include "solver/iterations/iteration_work.hpp"

#include "models/solution_gibbs_energy.hpp"

namespace qv {

// A fresh record starts with the whole evaluation budget.
void reset_iteration_work()
{
    iteration_work = IterationWork{};
    iteration_work.first_evaluation = solution_evaluations;
}

bool evaluations_spent()
{
    return solution_evaluations - iteration_work.first_evaluation >= kMaxMinimisationEvaluations;
}

}  // namespace qv
