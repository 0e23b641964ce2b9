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

// What the search of the phases for a composition below the plane writes beside the models' own
// scratch: the compositions, potentials and activities of the phases searched (an ionic
// liquid's model rescales the rows as well).
struct SearchSnapshot {
    EquilibriumResults results;
    AssemblageState assemblage;
};

// The snapshots of the calculations tried on the side: large, so a part of the core state rather
// than locals. Nothing in them has meaning between two calculations.
struct SnapshotWork {
    SolverSnapshot face;      // the state solve_beside_the_face starts from
    SolverSnapshot kept;      // the state settle_lowest_state tries its seeds against
    SearchSnapshot searched;  // what settle_lowest_state's search overwrites
};

extern SnapshotWork& snapshot_work;

void take(SolverSnapshot& s);
// The evaluation counter goes on: the budget of a calculation counts the evaluations spent.
void restore(const SolverSnapshot& s);

}  // namespace qv
