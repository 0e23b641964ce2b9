// Phase mapping: start and end points of a map, and the bracketing search for each boundary
// between them.
#include "solver/map_next_phase_boundary.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "interface/calculation_control.hpp"
#include "interface/conditions.hpp"
#include "interface/result_table.hpp"
#include "solver/apply_trial_value.hpp"
#include "solver/bracketing_step.hpp"
#include "solver/compute_equilibrium_results.hpp"
#include "solver/equilibrium_results.hpp"
#include "solver/solve_equilibrium.hpp"
#include "solver/target_search_in_limits.hpp"
#include "solver/target_search_state.hpp"

namespace qv {

namespace {

constexpr double kFailed = kFailedTrialValue;
constexpr int kMapEndPoints = 6;         // target kind of the first two calls of a map
constexpr int kFirstBoundarySearch = 7;  // target kind from the first boundary search on
constexpr int kNoSolution = 11;
// Boundaries one map may report: every phase can appear and vanish once, twice over.
constexpr int kMaxBoundaries = 4 * kMaxPhases;
// Distance past a reported boundary at which the next search starts, relative (T) or in ln
// units (P, V, x): far enough that the solver sees the assemblage beyond it.
constexpr double kPastBoundary = 1e-5;

using PhaseSet = OneBased<std::int32_t, kMaxPhases>;

int first_phase() { return std::max(system_counts.first_phase, 1); }
int last_phase() { return std::min(system_counts.phase_count, kMaxPhases); }

bool same_sets(const PhaseSet& a, const PhaseSet& b)
{
    for (int p = first_phase(); p <= last_phase(); ++p) {
        if (is_set(a[p]) != is_set(b[p])) return false;
    }
    return true;
}

void copy_set(PhaseSet& to, const PhaseSet& from)
{
    for (int p = 1; p <= kMaxPhases; ++p) to[p] = from[p];
}

bool is_mapped(int i) { return condition_list.mapping_interval[i] != 0.0; }

// The variable's present value in search units.
double current_search_value(int variable)
{
    const CalculationControl& c = calculation_control;
    switch (variable) {
    case 1: return std::log(c.pressure);
    case 2: return std::log(c.volume);
    case 3: return c.temperature;
    default: return std::log(c.target_parameter);
    }
}

// The largest ln activity of the phases outside the near-side set: negative until one of them
// could form; positive once the stable set has changed.
double boundary_function(const PhaseSet& near)
{
    const TargetSearchState& s = target_search_state;
    bool changed = false;
    double candidate = -1.0;
    bool any_candidate = false;
    for (int p = first_phase(); p <= last_phase(); ++p) {
        if (is_set(s.stable_now[p]) != is_set(near[p])) changed = true;
        if (is_set(near[p]) || s.phase_value[p] == kFailed) continue;
        candidate = any_candidate ? std::max(candidate, s.phase_value[p]) : s.phase_value[p];
        any_candidate = true;
    }
    // A set changed by a phase that vanished alone gives no smooth value to follow: 1 makes the
    // bracketing step halve the bracket.
    if (changed) return candidate > 0.0 ? candidate : 1.0;
    // A phase at the edge of forming counts as not formed yet.
    return std::fabs(candidate) < 1e-14 ? -1e-14 : candidate;
}

// One equilibrium of a map at the applied value; at a given volume where no gas formed, the
// pressure that fills it is searched, keeping the map's own bracket.
void solve_map_trial()
{
    CalculationControl& c = calculation_control;
    // At a given volume the trials are full equilibria: with the phases beyond the near set
    // kept out, the activities the minimiser leaves do not follow the pressure it finds.
    const int kind = c.target_kind;
    if (c.target_variable == 2) c.target_kind = kMapEndPoints;
    solve_equilibrium(1);
    c.target_kind = kind;
    if (c.calculation_code > 0 || c.pressure != 0.0) return;
    c.pressure = 1.0;
    if (c.potential_condition_count != 0 || c.volume <= c.total_volume) {
        c.calculation_code = 6;
        return;
    }
    const TargetSearchState map_state = target_search_state;
    const double target = c.target_value;
    search_constant_volume_pressure();
    c.target_value = target;
    TargetSearchState& s = target_search_state;
    PhaseSet stable;
    copy_set(stable, s.stable_now);
    OneBased<double, kMaxPhases> values;
    for (int p = 1; p <= kMaxPhases; ++p) values[p] = s.phase_value[p];
    s = map_state;
    copy_set(s.stable_now, stable);
    for (int p = 1; p <= kMaxPhases; ++p) s.phase_value[p] = values[p];
}

// Third call: the boundary search starts at the start point, towards the end point.
void begin_boundary_searches()
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    c.target_kind = kFirstBoundarySearch;
    for (int p = 1; p <= kMaxPhases; ++p) s.boundary_mark[p] = 0;
    switch (c.target_variable) {
    case 1:
        s.map_end = std::log(c.pressure);
        c.pressure = s.saved_pressure;
        break;
    case 2:
        s.map_end = std::log(c.volume);
        c.volume = s.saved_volume;
        break;
    case 3:
        s.map_end = c.temperature;
        c.temperature = s.saved_temperature;
        break;
    default: {
        s.map_end = -1e-10;
        c.target_parameter = 1e-10;
        ConditionList& list = condition_list;
        for (int i = 1; i <= list.condition_count; ++i) {
            if (is_mapped(i)) list.target_interval[i] = list.saved_value[i] - list.start_value[i];
        }
        break;
    }
    }
    s.map_start = current_search_value(c.target_variable);
    // Towards the end, also for a decreasing volume map.
    const double size = c.target_variable == 3 ? 100.0 : (c.target_variable == 4 ? 0.5 : 1.0);
    s.direction = s.map_end >= s.map_start ? size : -size;
    s.previous_boundary_phase = 0;
    s.search_stage = 1;
    s.change_count = 0;
    s.start_nudge = 0.0;
    s.last_reported_value = 0.0;
}

// The bracketing search for the point where the stable set leaves `near`, between map_start and
// map_end. Leaves the code 0 with the bracket set, or a positive code.
void locate_boundary(const PhaseSet& near)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    const double a = s.map_start;
    const double b = s.map_end;
    s.lower_limit = std::min(a, b);
    s.upper_limit = std::max(a, b);
    const double width = s.upper_limit - s.lower_limit;
    s.step = std::copysign(std::min(std::fabs(s.direction), width / 4.0), s.direction);
    s.trial_value = a + s.step;
    s.step_count = 0;
    int stage = 1;
    for (;;) {
        apply_trial_value();
        solve_map_trial();
        s.stage_values[stage] = kFailed;
        if (c.calculation_code > 0) {
            c.calculation_code = 0;
            for (int p = 1; p <= kMaxPhases; ++p) s.stable_now[p] = near[p];
        } else {
            if (c.pressure == 0.0) c.pressure = 1.0;
            compute_equilibrium_results();
            record_stable_phases();
            s.stage_values[stage] = boundary_function(near);
        }
        record_trial_in_bracket(stage);
        step_target_variable(stage);
        if (c.calculation_code >= 0) return;
    }
}

}  // namespace

void finish_map_end_point(int entry_code)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    record_stable_phases();
    if (entry_code == -1) {
        copy_set(s.stable_previous, s.stable_reported);
        copy_set(s.stable_reported, s.stable_now);
        c.calculation_code = same_sets(s.stable_previous, s.stable_reported) ? 0 : -2;
        return;
    }
    copy_set(s.stable_reported, s.stable_now);
    switch (c.target_variable) {
    case 1: s.saved_pressure = c.pressure; break;
    case 2: s.saved_volume = c.volume; break;
    case 3: s.saved_temperature = c.temperature; break;
    default: {
        ConditionList& list = condition_list;
        for (int i = 1; i <= list.condition_count; ++i) {
            if (!is_mapped(i)) continue;
            if (list.value[i] != 0.0) {
                const double sign = list.mapping_interval[i] >= 0.0 ? 1.0 : -1.0;
                list.end_value[i] -= sign * std::fabs(list.value[i]) * 1e-8;
            } else {
                list.end_value[i] += list.saved_value[i];
            }
            list.start_value[i] = list.saved_value[i];
        }
        break;
    }
    }
    s.change_count = 0;
    c.calculation_code = -1;
}

void map_next_phase_boundary(int mode, int list_unit, int entry_code)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    if (entry_code == -2) {
        begin_boundary_searches();
    } else {
        // The set beyond the last boundary is the near set now; start just past that boundary.
        copy_set(s.stable_previous, s.stable_now);
        const double step_past = c.target_variable == 3 ? kPastBoundary * std::fabs(s.map_start) : kPastBoundary;
        s.map_start += std::copysign(step_past, s.direction);
        s.start_nudge = 1e-6;
    }
    if (++s.change_count > kMaxBoundaries) {
        c.calculation_code = kNoSolution;
        return;
    }
    // Nothing left between the near end and the end of the map.
    if ((s.map_end - s.map_start) * s.direction <= 0.0) {
        c.calculation_code = kNoSolution;
        return;
    }
    PhaseSet near;
    copy_set(near, s.stable_previous);
    s.map_start_saved = s.map_start;
    s.map_end_saved = s.map_end;
    locate_boundary(near);
    if (c.calculation_code > 0) return;

    // Report the boundary at the positive end of the bracket, with every phase free to take
    // part (a search step keeps the phases beyond the near set out and only rates them), so
    // that the set beyond the boundary is the one the equilibrium chooses.
    s.trial_value = s.positive_point;
    apply_trial_value();
    c.target_kind = kMapEndPoints;
    solve_map_trial();
    c.target_kind = kFirstBoundarySearch;
    if (c.calculation_code > 0) return;
    if (c.pressure == 0.0) c.pressure = 1.0;
    compute_equilibrium_results();
    record_stable_phases();
    s.boundary_phase = 0;
    for (int p = first_phase(); p <= last_phase() && s.boundary_phase == 0; ++p) {
        if (is_set(near[p]) != is_set(s.stable_now[p])) s.boundary_phase = p;
    }
    if (s.boundary_phase == 0) {
        c.calculation_code = kNoSolution;
        return;
    }
    s.previous_boundary_phase = s.boundary_phase;
    s.last_reported_value = s.positive_point;
    s.map_start = s.positive_point;
    if (mode % 2 == 0) write_result_table(list_unit);
    c.calculation_code = same_sets(s.stable_now, s.stable_reported) ? 0 : -3;
}

}  // namespace qv
