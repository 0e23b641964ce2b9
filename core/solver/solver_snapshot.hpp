// A copy of everything a minimisation and the model evaluations write, so that a calculation
// tried on the side leaves the state it started from as it was.
#pragma once

#include "data/phase_status.hpp"
#include "models/evaluation_work.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/shared/known_states.hpp"
#include "solver/shared/phase_state_copy.hpp"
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

// What settle_lowest_state's search of the phases writes beside the models' own scratch, kept for
// the phases searched only: the whole records are some 30 kB, a copy of them a tenth of a small
// system's search.
using SearchSnapshot = PhaseStateCopy;

// A search of one calculation whose compositions below the plane led to no lower state: the
// trials of a target that meet the same assemblage with the same basins below its plane
// settle at once instead of minimising from the same seeds and neighbours again. Kept per
// calculation; what such trials end on is checked by a full search before it is reported.
inline constexpr int kMaxSettledBasins = 4;  // per settled search
inline constexpr int kMaxSettledSearches = 4;

struct SettledSearch {
    TargetKind kind = TargetKind::none;
    int basin_count = 0;
    int phase[kMaxSettledBasins] = {};
    OneBased<double, kMaxSlots> fraction[kMaxSettledBasins]{};
    OneBased<bool, kMaxPhases> left_out{};
    OneBased<bool, kMaxPhases> present_phase{};
    OneBased<bool, kMaxSlots> present_constituent{};
};

struct SettledSearches {
    SettledSearch search[kMaxSettledSearches]{};
    int count = 0;
    int next = 0;          // the entry replaced next once all are taken
    int reused = 0;        // trials settled from an entry
    bool checking = false;  // a full search that checks a reported state: no entry is used
    bool off = false;       // a check found a lower state: entries are used no more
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
    SolverSnapshot failed_search;   // a target search's failed end, while the whole range is scanned
    // Evaluations of the calculation running, counted from `first_evaluation`: those the
    // lowest-state search spent (since `search_entry` in the search running) are held against those
    // of the rest, which fund the search.
    std::uint64_t first_evaluation = 0;
    std::uint64_t search_evaluations = 0;
    std::uint64_t search_entry = 0;
    std::uint64_t searches = 0;
    // While not 0, the evaluation at which the seeds of a probe the search's budget left untried end.
    std::uint64_t untried_seed_end = 0;
    SettledSearches settled;
    KnownStates known;  // where the restarts of settle_lowest_state's search running may stop
};

extern SnapshotWork& snapshot_work;

// While it lives, the searches below the plane are made in full: none settles from the basins of
// an earlier search of the calculation.
struct FullSearches {
    FullSearches() : was(snapshot_work.settled.checking) { snapshot_work.settled.checking = true; }
    ~FullSearches() { snapshot_work.settled.checking = was; }
    FullSearches(const FullSearches&) = delete;
    FullSearches& operator=(const FullSearches&) = delete;
    bool was;
};

void take(SolverSnapshot& s);
// The evaluation counter goes on: the budget of a calculation counts the evaluations spent.
void restore(const SolverSnapshot& s);
// The same where only minimisations ran since `s` was taken: the result step's records (the
// reported results, the result work and the relaxation seed, 39 kB of a 140 kB copy) are written
// by the result step and the property forming alone, so they are as `s` holds them.
void restore_after_minimisations(const SolverSnapshot& s);

}  // namespace qv
