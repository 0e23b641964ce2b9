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

// What settle_lowest_state's search of the phases writes beside the models' own scratch: the
// compositions, potentials (standard ones too), amounts and pair fractions of the phases searched,
// their magnetic terms, and an ionic liquid's site numbers and rows, which its model sets from its
// composition. Only these are kept: the whole records are some 30 kB, a copy of them a tenth of a
// small system's search.
struct SearchSnapshot {
    OneBased<double, kMaxSlots> mole_fraction;
    OneBased<double, kMaxSlots> species_potential;
    OneBased<double, kMaxSlots> standard_potential;
    OneBased<double, kMaxSlots> species_amount;
    OneBased<double, kMaxSlots> pair_fraction;
    OneBased<double, kMaxMixturePhases> magnetic_moment;
    OneBased<double, kMaxMixturePhases> curie_temperature;
    OneBased<double, kMaxMixturePhases> phase_factor;
    OneBased<double, kMaxMixturePhases> ionic_q_for_gibbs;
    OneBased2<double, kMaxComponents, kMaxSlots> row_stoichiometry;
};

// The snapshots of the calculations tried on the side: large, so a part of the core state rather
// than locals. Nothing in them has meaning between two calculations.
struct SnapshotWork {
    SolverSnapshot face;      // the state solve_beside_the_face starts from
    SolverSnapshot kept;      // the state settle_lowest_state tries its seeds against
    SearchSnapshot searched;  // what settle_lowest_state's search overwrites
    OneBased<bool, kMaxPhases> left_out;  // the phases settle_lowest_state's current search leaves out
    SolverSnapshot map_side;        // a map's boundary state, while a full trial is compared with it
    SolverSnapshot formation_end;   // a formation target's end state, while a full equilibrium is compared with it
    // Evaluations of the calculation running, counted from `first_evaluation`: those the
    // lowest-state search spent (since `search_entry` in the search running) are held against those
    // of the rest, which fund the search.
    std::uint64_t first_evaluation = 0;
    std::uint64_t search_evaluations = 0;
    std::uint64_t search_entry = 0;
    std::uint64_t searches = 0;
};

extern SnapshotWork& snapshot_work;

void take(SolverSnapshot& s);
// The evaluation counter goes on: the budget of a calculation counts the evaluations spent.
void restore(const SolverSnapshot& s);

}  // namespace qv
