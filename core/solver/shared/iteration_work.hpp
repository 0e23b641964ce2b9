// Work record of the minimisation iterations: step control, potential limits, signatures.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"
#include "platform/one_based.hpp"

namespace qv {

inline constexpr int kMaxOuterIterations = 2500;  // one assemblage signature each
// Inner iterations one minimisation may take over all its assemblages, more than ten times what
// the slowest known convergence needs; past them it fails as after the last outer iteration.
inline constexpr int kMaxInnerIterations = 30000;
inline constexpr int kSignatureWidth = kMaxPhases;  // character p: "T" when phase p is present
inline constexpr int kNewtonSize = 6;               // unknowns of the potential system
// Pressure updates of one given-volume solve that move the pressure by more than the relative
// kSettledPressure. A converging pressure settles within a few dozen; one still moving after
// this many oscillates or drifts, and the solve gives up instead of iterating on (each update
// evaluates the phase volumes).
inline constexpr int kMaxGivenVolumeUpdates = 200;
inline constexpr double kSettledPressure = 1e-3;
// Evaluations a given-volume solve may spend after its last update that moved the pressure by
// more than kSettledPressure. Past them its pressure jitters below that share around a state
// whose steps never settle (the melt's small quadruplet pairs beside the X2 gas: 1e-7 to 1e-6 of
// P each step for a thousand steps, each step running the phase tests); the solve gives up and
// the pressure search takes over, as at the bound on updates. Converging given-volume solves
// spend at most 5,638 there in the differential driver (seeds 1 and 5), 14,565 in
// qv_given_volume_sweep.
inline constexpr std::uint64_t kGivenVolumeStallEvaluations = 100000;
// A given-volume solve's pressure comes to rest where one update moves it by at most the share
// kGivenVolumeRestShare. Coming to rest again within kGivenVolumeRevisitShare of a pressure it
// rested at before, with moving updates between, the solve left a state and came back to it.
// Past kGivenVolumeRevisitEvaluations such a solve cycles (between the two basins of a melt's
// gap, neither of which holds the volume: 50,000 to 230,000 evaluations until the bound on
// updates) and gives up as at that bound. Earlier a return may still settle (a fluid beside
// lime at 18.3 K comes back to its rest four times and settles at 2,116 evaluations), so it is
// left alone. The first kGivenVolumeRestCapacity rests of a solve are kept.
inline constexpr std::uint64_t kGivenVolumeRevisitEvaluations = 20000;
inline constexpr double kGivenVolumeRestShare = 1e-9;
inline constexpr double kGivenVolumeRevisitShare = 1e-6;
inline constexpr int kGivenVolumeRestCapacity = 32;
// A map trial's given-volume solve whose pressure creeps: kGivenVolumeCreepUpdates updates in a
// row, each moving it the same way by kGivenVolumeCreepRatio to 1 of the one before. On the
// oxysulfide melt such a solve follows the pressure for 12,000 to 26,000 evaluations, a step
// shrinking by 0.95 to 0.98 an update, and still misses the volume, where the pressure search
// from the pressure reached finds the state in some 4,000; the solve hands over to the search.
inline constexpr int kGivenVolumeCreepUpdates = 20;
inline constexpr double kGivenVolumeCreepRatio = 0.85;
// Mixture-phase evaluations one minimisation may take over all its inner iterations. Each inner
// iteration may run thousands (the single-phase iterations of driving forces and trials, the
// volumes of a given-volume step), so the iteration bounds alone multiply into minutes. Nearly
// twenty times what the most demanding ordinary calculation takes; past it the minimisation fails
// as at its iteration limit, and the single-phase iterations end as at their own limits.
inline constexpr std::uint64_t kMaxMinimisationEvaluations = 1000000;

using AssemblageSignature = FixedText<kSignatureWidth>;

// The outer iterations of the minimisation running. Every outer iteration writes its entries
// when it begins, and only entries up to the one running are read, so a copy takes those alone:
// the whole history is half the solver's state that a calculation tried on the side copies.
struct OuterHistory {
    std::int32_t iteration = 0;  // the outer iteration running
    OneBased<AssemblageSignature, kMaxOuterIterations> signature;  // entry n: outer iteration n's assemblage
    // Whether outer iteration n ended with a phase shrinking to nothing from where it started:
    // its step collapsing (a mixture phase that starts at the floor), or one of two mixture
    // phases vanishing, or a vanishing phase whose removal repeats an earlier assemblage. The
    // start decided the outcome, so that assemblage was not truly tried.
    OneBased<bool, kMaxOuterIterations> collapsed;
    // Whether outer iteration n took on a phase while a free row missed its total by over 1 %.
    OneBased<bool, kMaxOuterIterations> added_off_balance;
    // First outer iteration whose assemblage a removal is compared with: a miscibility-gap copy
    // that displaced its parent took the state into the copy's basin, and the signatures before
    // it, the same phases in the parent's basin, are no repeat of what follows.
    std::int32_t basin_start = 1;

    OuterHistory() = default;
    OuterHistory(const OuterHistory& other) { *this = other; }
    OuterHistory& operator=(const OuterHistory& other)
    {
        iteration = other.iteration;
        basin_start = other.basin_start;
        const int n = other.iteration < kMaxOuterIterations ? other.iteration : kMaxOuterIterations;
        for (int i = 1; i <= n; ++i) {
            signature[i] = other.signature[i];
            collapsed[i] = other.collapsed[i];
            added_off_balance[i] = other.added_off_balance[i];
        }
        return *this;
    }
};

// A single-phase trial of an ideal phase: what it started from and what it left. A minimisation
// that returns to an assemblage it held runs the same trial again; with the same inputs to the
// bit it ends as it did, and an ideal phase's trial may take hundreds of passes.
struct TrialReplay {
    bool kept = false;
    // Inputs.
    double temperature = 0.0;
    double pressure = 0.0;
    std::int32_t first_free_row = 0;
    std::int32_t rank_rows = 0;
    std::int32_t determined_rows = 0;
    std::int32_t row_count = 0;
    std::int32_t damping_in = 0;
    std::int32_t list_count = 0;
    OneBased<std::int32_t, kMaxConstituents> list;
    OneBased<double, kMaxComponents> potential_in;
    OneBased2<double, kMaxSlots, kMaxComponents> stoichiometry;  // (constituent, row)
    OneBased<double, kMaxSlots> trial_amount;
    OneBased<double, kMaxSlots> standard_potential;
    // What it left.
    bool accepted = false;
    std::uint64_t evaluations = 0;
    std::int32_t damping_out = 0;
    OneBased<double, kMaxComponents> potential_out;
    OneBased<double, kMaxSlots> species_amount;
    OneBased<double, kMaxSlots> amount_change;
    OneBased<double, kMaxSlots> mole_fraction;
    OneBased<double, kMaxSlots> species_potential;
    OneBased<std::int32_t, kMaxSlots> retry_count;
    OneBased2<double, kNewtonSize, kNewtonSize> newton_matrix;
    OneBased<double, kNewtonSize> newton_rhs;
    double phase_amount = 0.0;
    double trial_last_change = 0.0;
    double trial_step = 0.0;
    double best_gain = 0.0;
    double trial_tracked_change = 0.0;
    std::int32_t reseed_count = 0;
    std::int32_t reseed_corner = 0;
    bool reseed_direction = false;
};

// The kept trials, one per mixture phase. A minimisation replays only its own trials (it marks
// every entry not kept when it begins), so a copy of the solver's state carries none: the copy's
// entries are marked not kept and their contents, some 24 kB, are not copied.
struct TrialReplays {
    OneBased<TrialReplay, kMaxMixturePhases> entry;

    TrialReplays() = default;
    TrialReplays(const TrialReplays&) {}
    TrialReplays& operator=(const TrialReplays&)
    {
        for (int p = 1; p <= kMaxMixturePhases; ++p) entry[p].kept = false;
        return *this;
    }
    TrialReplay& operator[](int p) { return entry[p]; }
    const TrialReplay& operator[](int p) const { return entry[p]; }
};

// Phases with a candidate constituent in a mass-balance row: with one (IterationWork::forced_phase),
// every trial assemblage takes it.
enum class RowCarriers : std::int32_t { none, one, several };

struct IterationWork {
    OneBased<double, kMaxComponents> upper_limit;  // potential limits of the open rows
    OneBased<double, kMaxComponents> lower_limit;
    OneBased<std::int32_t, kMaxComponents> upper_limit_species;
    OneBased<std::int32_t, kMaxComponents> lower_limit_species;
    OneBased<bool, kMaxComponents> row_open;
    OneBased<std::int32_t, kMaxConstituents> free_constituent;   // moved by the step
    OneBased<std::int32_t, kMaxConstituents> free_phase_unknown;  // unknown of its phase
    std::int32_t free_constituent_count = 0;
    OneBased<double, kMaxComponents> proposed_potential;  // 1e75: undetermined row
    OneBased<double, kMaxComponents> previous_potential;
    OneBased<std::int32_t, kMaxSlots> trial_retry_count;
    OneBased<std::int32_t, kMaxSlots> basis_candidate;
    // Per slot while the minimiser runs: a constituent's driving force at the potentials (the ln
    // activity it would have there), and its amount's change from pass to pass (within a trial
    // pass, its amount before the pass). The final state's activities are formed from the driving
    // forces when the minimiser ends.
    OneBased<double, kMaxSlots> driving_force;
    OneBased<double, kMaxSlots> amount_change;
    std::int32_t candidate_first = 0;  // groups of inactive mixture phases in phase_list
    std::int32_t simple_candidate_last = 0;
    std::int32_t candidate_last = 0;
    std::int32_t trial_candidate_last = 0;
    std::int32_t candidate_end = 0;
    double trial_last_change = 0.0;
    double trial_step = 0.0;  // step factor; 1e-9 marks a collapsed step
    double best_gain = 0.0;
    double trial_tracked_change = 0.0;
    std::int32_t phase_to_add = 0;  // also the tracked or re-entered species
    std::int32_t cycle_detected = 0;
    OneBased<std::int32_t, kMaxComponents> forced_phase;
    OneBased<RowCarriers, kMaxComponents> forced_row_state;
    bool gas_skip_flag = false;
    bool gas_skip_repeat_flag = false;
    std::int32_t trial_number = 0;
    std::int32_t first_trial_phase = 0;
    std::int32_t single_trial_count = 0;
    std::int32_t pair_trial_limit = 0;
    std::int32_t triple_trial_limit = 0;
    OneBased2<double, kNewtonSize, kNewtonSize> newton_matrix;  // element (row, column)
    OneBased<double, kNewtonSize> newton_rhs;
    double saved_pressure = 0.0;  // bar
    std::int32_t given_volume_updates = 0;  // of the solve running
    // solution_evaluations at the last of those updates (or the solve's start): a given-volume
    // solve whose pressure has stopped moving yet spends kGivenVolumeStallEvaluations past it
    // without settling is cycling.
    std::uint64_t moving_update_evaluation = 0;
    // The pressures the running given-volume solve came to rest at, each with the count of moving
    // updates before it, and whether its last update left the pressure at rest.
    OneBased<double, kGivenVolumeRestCapacity> rest_pressure{};
    OneBased<std::int32_t, kGivenVolumeRestCapacity> rest_updates{};
    std::int32_t rest_count = 0;
    bool pressure_at_rest = false;
    // Whether a creeping pressure hands the running solve over to the pressure search (a map
    // trial's), the last update's move (bar), the updates in a row that crept, and whether the
    // solve handed over: it then fails as past the bound on updates, at the pressure it reached.
    bool creep_hands_over = false;
    double last_pressure_move = 0.0;
    std::int32_t creep_updates = 0;
    bool handed_over = false;
    std::uint64_t first_evaluation = 0;     // solution_evaluations when the minimisation began
    // Of those since, the driving-force passes of absent phases started from a present twin (the
    // same form, every standard potential higher): the search's budget leaves them out.
    std::uint64_t twin_evaluations = 0;
    // Whether a minimisation of this calculation used up its evaluations; the later ones of the
    // same calculation (trials of a search, a fresh start after a continuation) would only do the
    // same.
    bool evaluations_exhausted = false;
    // While a minimisation of the lowest-state search runs, the evaluation count at which it ends
    // (0: none); reaching it ends that minimisation only, not the calculation's later ones.
    std::uint64_t search_evaluation_end = 0;
    // Constituents a minimisation of that search seeded on a face keeps at zero: re-entered at its
    // convergence far below any amount that counts, a trace there cannot settle, and the
    // minimisation abandons its assemblage for the state the seed was to leave.
    OneBased<bool, kMaxSlots> held_at_zero{};
    // Whether the refresh keeps those constituents at a fraction of zero as well: a refreshed
    // trace fraction may itself switch on a quadruplet parameter formed only while it is positive.
    bool held_without_fraction = false;
    // Whether a mixture phase that vanishes beside one other leaves the assemblage as any phase
    // would, where it otherwise ends the trial: a seed moved to another basin of a melt empties a
    // gas it still held, and the trial after it goes back to the state the seed was to leave.
    bool mixture_may_vanish = false;
    // Constituents such a minimisation raised from zero keeps while their amount is above the
    // marker: a quadruplet parameter formed only while each of its role sums is positive holds its
    // full value with a trace at any amount, which the amount floor would drop with the parameter.
    OneBased<bool, kMaxSlots> held_as_trace{};
    // The signature under comparison (entry 0 of `assemblage_signature`).
    AssemblageSignature signature_zero;
    OuterHistory outer;
    // Outer and inner iterations the last minimisation took, for callers that measure the solver.
    std::int32_t iterations_taken = 0;
    std::int32_t inner_iterations_taken = 0;
    // Residual evaluations of the last balanced start's Newton steps, all its solves together.
    std::int32_t balance_steps_taken = 0;
    // The last single-phase trial of each ideal mixture phase in the minimisation running, and
    // how many trials of the last minimisation ended as one kept.
    TrialReplays trial_replay;
    std::int32_t trial_replays_taken = 0;
    bool trial_replay_off = false;  // every trial runs: the path a replay must reproduce

    AssemblageSignature& assemblage_signature(int n)
    {
        return n == 0 ? signature_zero : outer.signature[n];
    }
};

extern IterationWork& iteration_work;

// Whether the minimisation running has taken its kMaxMinimisationEvaluations, or one before it in
// the same calculation did.
[[nodiscard]] bool evaluations_spent();

}  // namespace qv
