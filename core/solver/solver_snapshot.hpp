// A copy of everything a minimisation and the model evaluations write, so that a calculation
// tried on the side leaves the state it started from as it was.
#pragma once

#include "data/phase_status.hpp"
#include "models/evaluation_work.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/shared/solver_records.hpp"

namespace qv {

struct SolverSnapshot {
    EvaluationWork evaluation;
    SolverWork solver;
    SolverResults results;
    PhaseStatus phase_status;
    CalculationControl control;
    ConditionList conditions;
};

void take(SolverSnapshot& s);
// The evaluation counter goes on: the budget of a calculation counts the evaluations spent.
void restore(const SolverSnapshot& s);

}  // namespace qv
