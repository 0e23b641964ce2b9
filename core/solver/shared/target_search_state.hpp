// State that the target search and the phase map keep from one trial, step and call to the next.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"

namespace qv {

// A phase's mark in the boundary search of a map. A held-out phase may not enter the trials' assemblages.
enum class BoundaryMark : std::int32_t {
    none,
    left,           // left the stable set at the last boundary, or inside the interval searched
    held_out,       // outside the reference set when a phase first left; free at the next search or a restart
    left_held_out,  // left inside the interval; the search again without it keeps it out, also after a restart
};

constexpr bool is_held_out(BoundaryMark m) { return m == BoundaryMark::held_out || m == BoundaryMark::left_held_out; }

// Where a given volume lies against the volumes a phase held alone fills within the pressure limits.
enum class VolumeReach : std::int32_t {
    within,
    above,  // above every volume the phase fills
    below,  // below every volume the phase fills
};

// A given-volume map trial that failed: what it was solved from (the map's value, the pressure
// it started at, full or restricted and to which phases) and what it left. Nothing solved since
// (the evaluation count unchanged), the same trial asked again fails alike.
struct FailedVolumeTrial {
    bool held = false;
    std::uint64_t evaluations = 0;  // solution_evaluations when it ended
    double temperature = 0.0;       // K
    double volume = 0.0;            // dm3
    double target_parameter = 0.0;  // an amount map's x
    double start_pressure = 0.0;    // bar
    bool full = false;
    bool continued = false;
    bool set_only = false;
    OneBased<bool, kMaxPhases> stable_previous;
    OneBased<BoundaryMark, kMaxPhases> boundary_mark;
    CalculationCode code;
    double end_pressure = 0.0;  // bar
    OneBased<bool, kMaxPhases> stable_now;
    OneBased<double, kMaxPhases> phase_value;
};

// The integer stable sets hold -1 true, 0 false, and tests look at bit 0. Per-phase arrays by
// phase number.
struct TargetSearchState {
    OneBased<bool, kMaxPhases> stable_now;        // stable set of the latest equilibrium
    OneBased<bool, kMaxPhases> stable_reported;   // stable set at the end of the mapping interval
    OneBased<bool, kMaxPhases> stable_previous;   // stable set at the near side of the search
    OneBased<bool, kMaxPhases> stable_reference;  // set the boundary search compares against
    OneBased<bool, kMaxPhases> stable_negative;   // set at the negative end of the bracket
    OneBased<BoundaryMark, kMaxPhases> boundary_mark;
    double saved_pressure = 0.0;     // bar, start of a map
    double saved_temperature = 0.0;  // K
    double saved_volume = 0.0;       // dm3
    double trial_value = 0.0;        // ln P, ln V, T or ln x
    double direction = 0.0;
    double map_start = 0.0;
    double map_end = 0.0;
    double map_start_saved = 0.0;
    double map_end_saved = 0.0;
    double start_nudge = 0.0;
    std::int32_t boundary_phase = 0;
    std::int32_t previous_boundary_phase = 0;
    std::int32_t search_stage = 0;
    double last_reported_value = 0.0;
    bool partner_stable = false;
    std::int32_t phase_limit = 0;
    std::int32_t change_count = 0;
    OneBased<double, kMaxPhases> phase_value;  // ln activity of the phase: 0 stable, < 0 not, -1e6 not evaluated
    std::int32_t target_phase = 0;
    // A precipitation trial at a given volume holds its phase alone. Where no pressure within the
    // limits lets it fill the volume, the side the volume lies on (above every volume the phase
    // fills, below) and the nearest volume it fills (dm3); within after a trial it filled.
    VolumeReach volume_beyond_reach = VolumeReach::within;
    double reachable_volume = 0.0;
    // A formation trial in an amount at a given volume: the share of the system's amount that
    // the plain state holds of the target phase and its copies; 0 where it holds none.
    double plain_target_share = 0.0;
    // A formation bracket over T, P or V whose ends differ in one pure condensed phase: the next
    // step closes it tightly and takes the flag off.
    bool tight_bracket = false;
    OneBased<bool, kMaxPhases> duplicate_phase;
    // Boundary searches of one map: continuation calls made, and the retries of one call.
    std::int32_t boundary_call_count = 0;
    bool search_restarted = false;   // the failed search was restarted once
    bool boundary_repeated = false;  // the last boundary was found again and stepped past
    // An amount map whose ends hold the same phases and whose stable set changes between them
    // finds each boundary by scanning point equilibria, not by stepping in ln x.
    bool scan_boundaries = false;
    // The last map trial that converged, which the next one of the same call continues when it
    // is restricted to the same phases: whether it was full, and its near-side set and marks.
    bool trial_held = false;
    bool trial_full = false;
    // The full trials of a map's point scans, which give only their stable set: a given volume's
    // pressure search weighs their trials by their volume alone, not by the stencil of every property.
    bool set_only_trials = false;
    OneBased<bool, kMaxPhases> trial_stable_previous;
    OneBased<BoundaryMark, kMaxPhases> trial_boundary_mark;
    FailedVolumeTrial failed_volume_trial;

    // The bracket of the bracketing step, in search units.
    double lower_limit = 0.0;  // the interval the search may use
    double upper_limit = 0.0;
    double step = 0.0;  // signed first step
    std::int32_t step_count = 0;
    std::int32_t trial_count = 0;  // trials of the search, also those whose step was taken back
    OneBased<double, 3> stage_points;
    OneBased<double, 3> stage_values;  // -1e6: the trial failed or the target cannot be formed
    double negative_point = 0.0;
    double negative_value = 0.0;  // 0: end not set
    // A given volume's miss (system volume less the given one) at the lower and the upper
    // pressure limit, from a trial solved there; 0 when none was.
    double miss_at_lower_limit = 0.0;
    double miss_at_upper_limit = 0.0;
    double positive_point = 0.0;
    double positive_value = 0.0;  // 0: end not set
    // G of the equilibrium at each end (solved_state_energy), for the check of a search some of
    // whose trials settled from an earlier search's basins.
    double negative_energy = 0.0;
    double positive_energy = 0.0;
    bool trial_settled = false;  // the trial just solved settled from an earlier search's basins
    bool negative_settled = false;
    bool positive_settled = false;
    OneBased<bool, kMaxPhases> stable_positive;  // set at the positive end of the bracket
    // Condition values converted by the solver at each end (an amount map's convergence test).
    OneBased<double, kMaxConditions> negative_state;
    OneBased<double, kMaxConditions> positive_state;
    // The equilibrium at each end: constituent amounts (mol) and mixture-phase amounts (mol).
    OneBased<double, kMaxSlots> negative_amount;
    OneBased<double, kMaxSlots> positive_amount;
    OneBased<double, kMaxPhases> negative_phase_amount;
    OneBased<double, kMaxPhases> positive_phase_amount;
    // Mixture phases with no amount at an end: their trial amounts (mole fraction times phase
    // activity) and phase activities, so the final state can place them between the ends.
    OneBased<double, kMaxSlots> negative_trial_amount;
    OneBased<double, kMaxSlots> positive_trial_amount;
    OneBased<double, kMaxPhases> negative_phase_activity;
    OneBased<double, kMaxPhases> positive_phase_activity;
    double search_lower = 0.0;  // bounds the next trial may use
    double search_upper = 0.0;
    double flat_tolerance = 0.0;
    double retry_point = 0.0;
    bool reverse_first_step = false;
    std::int32_t limit_count = 0;         // 0..2
    std::int32_t failure_count = 0;       // 0..2
    std::int32_t moved_end = 0;  // the bracket end the last trial moved: -1 negative, +1 positive, 0 none
    bool skip_loose_test = false;
    bool lower_tried = false;
    bool upper_tried = false;
};

extern TargetSearchState& target_search_state;

}  // namespace qv
