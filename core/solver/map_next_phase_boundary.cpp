// Phase mapping: the start and end calls of a map, and the bracketing search for each boundary
// between them.
#include "solver/map_next_phase_boundary.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_model.hpp"
#include "data/phase_status.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/apply_trial_value.hpp"
#include "solver/bracketing_step.hpp"
#include "solver/calculate_equilibrium.hpp"
#include "solver/results/absent_quadruplet_starts.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/reset_phase_factors.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/target_search_state.hpp"
#include "solver/solve_equilibrium.hpp"
#include "solver/solver_snapshot.hpp"
#include "solver/target_search_in_limits.hpp"

namespace qv {

namespace {

constexpr double kFailed = kFailedTrialValue;
// Continuation calls one map may make: every phase can appear and vanish once, twice over.
constexpr int kMaxBoundaries = 4 * kMaxPhases;
// Times one search may pull its far end in. Each pull takes a phase out of the near-side set or
// moves the end by a share of the interval, so a search that needs more makes no progress.
constexpr int kMaxPullIns = 99;
constexpr double kLnOneE10Below = -23.025850929940457;  // ln 1e-10
// A phase outside the near-side set above activity 1 by more than this at a boundary's state
// stands past the boundary.
constexpr double kBoundaryLnActivityExcess = 1e-6;

using PhaseSet = OneBased<bool, kMaxPhases>;

TargetSearchState& state() { return target_search_state; }
CalculationControl& control() { return calculation_control; }

int first_phase() { return std::max(system_counts.first_phase, 1); }
int last_phase() { return std::min(system_counts.phase_count, kMaxPhases); }
bool is_pure(int p) { return p > system_counts.mixture_phase_count; }
// The constituent of a phase: a pure phase's own, a mixture phase's only active one (or 0).
int constituent_of(int p) { return is_pure(p) ? phase_table.pure_phase_constituent[p] : phase_status.species_of_phase[p]; }
bool has_constituents(int p)
{
    return is_pure(p) ? phase_table.pure_phase_constituent[p] > 0
                      : phase_table.first_constituent[p] > 0 && phase_table.last_constituent[p] >= phase_table.first_constituent[p];
}
double direction_sign() { return state().direction >= 0.0 ? 1.0 : -1.0; }

bool same_sets(const PhaseSet& a, const PhaseSet& b)
{
    for (int p = first_phase(); p <= last_phase(); ++p) {
        if (a[p] != b[p]) return false;
    }
    return true;
}

int count_differences(const PhaseSet& a, const PhaseSet& b)
{
    int n = 0;
    for (int p = first_phase(); p <= last_phase(); ++p) n += a[p] != b[p] ? 1 : 0;
    return n;
}

void copy_set(PhaseSet& to, const PhaseSet& from)
{
    for (int p = 1; p <= kMaxPhases; ++p) to[p] = from[p];
}

bool is_mapped(int i) { return condition_list.mapping_interval[i] != 0.0; }

// Whether the last converged trial was restricted as this one is: its constituent codes, set
// when it started afresh, are this trial's, and its equilibrium is a close start.
bool continues_last_trial(bool full)
{
    const TargetSearchState& s = state();
    const TargetVariable variable = control().target_variable;
    // A pressure or temperature map only: the amounts stay those of the last trial.
    if (!s.trial_held || (variable != TargetVariable::pressure && variable != TargetVariable::temperature) || s.trial_full != full) return false;
    for (int p = 1; p <= kMaxPhases; ++p) {
        if (s.trial_stable_previous[p] != s.stable_previous[p] || s.trial_boundary_mark[p] != s.boundary_mark[p]) return false;
    }
    return true;
}

void hold_trial(bool full)
{
    TargetSearchState& s = state();
    s.trial_held = true;
    s.trial_full = full;
    for (int p = 1; p <= kMaxPhases; ++p) {
        s.trial_stable_previous[p] = s.stable_previous[p];
        s.trial_boundary_mark[p] = s.boundary_mark[p];
    }
}

// Runs a pressure search, which works through a search state of its own, and gives the map its
// state back, with the stable set and the phases' values the search left.
template <class Search>
void keeping_map_state(Search search)
{
    CalculationControl& c = control();
    const TargetSearchState map_state = state();
    const double target = c.target_value;
    search();
    c.target_value = target;
    TargetSearchState& s = state();
    PhaseSet stable;
    copy_set(stable, s.stable_now);
    OneBased<double, kMaxPhases> values;
    for (int p = 1; p <= kMaxPhases; ++p) values[p] = s.phase_value[p];
    s = map_state;
    copy_set(s.stable_now, stable);
    for (int p = 1; p <= kMaxPhases; ++p) s.phase_value[p] = values[p];
}

// A trial of a map over the temperature, the volume or the amounts at a given volume, just
// solved: the plain given-volume equilibrium at its value, as a target's trial in temperature is.
// The state the minimiser reached, following the pressure, has had its lowest-state test; where it
// misses the volume then (or failed, or holds no gas) the pressure that fills it is searched, under
// the trial's own target (a restricted trial stays restricted). Without that, a trial whose gas
// left stood at 1 bar, and boundaries were reported there 0.15 to 1.8 kJ in G off the plain state
// on the magnetic liquid beside its gas, or the map ended with 706 or 711 where the plain
// calculations hold; a map over the volume ended so (706, 711, 705) on 11 of 80 random maps of
// the magnetic liquid and the oxysulfide melt where the plain calculations at both ends hold.
void fill_trial_volume()
{
    CalculationControl& c = control();
    const double p = take_trial_volume();
    keeping_map_state([&] {
        if (!fill_given_volume(p) && !c.calculation_code.failed()) c.calculation_code = kCalcVolumeFailed;
    });
}

// A given-volume map trial as it is about to be solved.
FailedVolumeTrial volume_trial_asked(bool full, bool continued)
{
    const CalculationControl& c = control();
    const TargetSearchState& s = state();
    FailedVolumeTrial t;
    t.temperature = c.temperature;
    t.volume = c.volume;
    t.target_parameter = c.target_parameter;
    t.start_pressure = c.pressure;
    t.full = full;
    t.continued = continued;
    t.set_only = s.set_only_trials;
    copy_set(t.stable_previous, s.stable_previous);
    for (int p = 1; p <= kMaxPhases; ++p) t.boundary_mark[p] = s.boundary_mark[p];
    return t;
}

bool same_volume_trial(const FailedVolumeTrial& a, const FailedVolumeTrial& b)
{
    if (a.temperature != b.temperature || a.volume != b.volume || a.target_parameter != b.target_parameter ||
        a.start_pressure != b.start_pressure || a.full != b.full || a.continued != b.continued || a.set_only != b.set_only) {
        return false;
    }
    for (int p = 1; p <= kMaxPhases; ++p) {
        if (a.stable_previous[p] != b.stable_previous[p] || a.boundary_mark[p] != b.boundary_mark[p]) return false;
    }
    return true;
}

// Whether the trial asked is the given-volume trial that failed last, with nothing solved since:
// a bracketing step can propose a failed far end again and again (36 times in a row on the
// oxysulfide melt beside its second copy, each a first solve and a pressure search of 170
// thousand evaluations). It then fails as that one did, leaving what that one left.
bool repeats_failed_volume_trial(const FailedVolumeTrial& asked)
{
    CalculationControl& c = control();
    TargetSearchState& s = state();
    const FailedVolumeTrial& failed = s.failed_volume_trial;
    if (!failed.held || failed.evaluations != solution_evaluations || !same_volume_trial(failed, asked)) return false;
    c.calculation_code = failed.code;
    c.pressure = failed.end_pressure;
    copy_set(s.stable_now, failed.stable_now);
    for (int p = 1; p <= kMaxPhases; ++p) s.phase_value[p] = failed.phase_value[p];
    return true;
}

void hold_failed_volume_trial(const FailedVolumeTrial& asked)
{
    const CalculationControl& c = control();
    TargetSearchState& s = state();
    FailedVolumeTrial& failed = s.failed_volume_trial;
    failed.held = c.calculation_code.failed();
    if (!failed.held) return;
    failed = asked;
    failed.held = true;
    failed.evaluations = solution_evaluations;
    failed.code = c.calculation_code;
    failed.end_pressure = c.pressure;
    copy_set(failed.stable_now, s.stable_now);
    for (int p = 1; p <= kMaxPhases; ++p) failed.phase_value[p] = s.phase_value[p];
}

// The trial of solve_map_trial under the target kind it set: continued from the last trial
// where that was restricted alike, afresh when not or when the continuation fails.
void solve_trial_equilibrium(bool full)
{
    CalculationControl& c = control();
    const bool continued = continues_last_trial(full);
    state().trial_held = false;
    const bool given_volume = given_volume_map_trial();
    const FailedVolumeTrial asked = given_volume ? volume_trial_asked(full, continued) : FailedVolumeTrial{};
    if (given_volume && repeats_failed_volume_trial(asked)) return;
    // A given volume's trial is another problem than the last trial's pressure search: a search
    // that used up its evaluations would otherwise fail this trial's solves at once, and the
    // search would start again from 1 bar instead of the pressure the solve reaches.
    if (given_volume) iteration_work.evaluations_exhausted = false;
    if (continued) {
        solve_equilibrium(kStartContinue);
        // A solve that handed over to the pressure search is not started afresh: the search
        // takes it from the pressure reached.
        if (c.calculation_code.failed() && !iteration_work.handed_over) solve_equilibrium(kStartFresh);
    } else {
        solve_equilibrium(kStartFresh);
    }
    if (!c.calculation_code.failed() && c.pressure != 0.0) hold_trial(full);
    if (given_volume) {
        fill_trial_volume();
        hold_failed_volume_trial(asked);
        return;
    }
    if (c.calculation_code.failed() || c.pressure != 0.0) return;
    c.pressure = 1.0;
    // A restricted trial skips the result step, so the total volume is still that of an earlier
    // equilibrium (with its gas); the test needs this one's condensed volume.
    if (!full) compute_phase_integral_properties();
    if (c.potential_condition_count != 0 || c.volume <= c.total_volume) {
        c.calculation_code = kCalcVolumeFailed;
        return;
    }
    keeping_map_state([] { search_constant_volume_pressure(GivenVolumeBefore::unsolved); });
}

// One equilibrium of a map at the applied value, restricted to the near-side set (full, when
// `full`); at a given volume where no gas formed, the pressure that fills it is searched,
// keeping the map's own bracket. A full trial stays full through that search: restricted, it
// could never take up the phase that forms there.
void solve_map_trial(bool full)
{
    CalculationControl& c = control();
    const Target target = c.target;
    if (full) c.target = {.kind = TargetKind::map_end_points};
    solve_trial_equilibrium(full);
    c.target = target;
}

// A trial that succeeded: its results and stable set. A trial of a temperature or pressure map
// that is not the reported state needs only its phases and activities, not the properties,
// whose stencil of relaxations costs more than the trial's minimisation; so does a scan's trial.
void settle_trial(bool reported)
{
    if (control().pressure == 0.0) control().pressure = 1.0;
    const TargetVariable variable = control().target_variable;
    keep_absent_quadruplet_starts();
    const bool set_only =
        state().set_only_trials || variable == TargetVariable::pressure || variable == TargetVariable::temperature;
    if (!reported && set_only) {
        compute_trial_results();
    } else {
        compute_equilibrium_results();
    }
    reset_phase_factors();
    record_stable_phases();
}

// The near end of the interval is the present value of the variable.
void set_near_end()
{
    TargetSearchState& s = state();
    const CalculationControl& c = control();
    double u0 = 0.0;
    switch (c.target_variable) {
    case TargetVariable::pressure: u0 = c.pressure == 1.0 ? 1e-75 : std::log(c.pressure); break;  // relative steps stay non-zero
    case TargetVariable::volume: u0 = std::log(c.volume); break;
    case TargetVariable::temperature: u0 = c.temperature; break;
    default: u0 = std::log(c.target_parameter); break;
    }
    s.map_start = u0;
    s.map_start_saved = u0;
    s.map_end_saved = s.map_end;
}

// Phases that cannot be told from a phase stable on the near side.
void mark_duplicate_phases()
{
    using namespace solver;
    TargetSearchState& s = state();
    for (int p = 1; p <= kMaxPhases; ++p) s.duplicate_phase[p] = false;
    for (int i = first_phase(); i <= last_phase(); ++i) {
        if (!s.stable_previous[i] || !has_constituents(i)) continue;
        const double vi = s.phase_value[i];
        for (int j = first_phase(); j <= last_phase(); ++j) {
            if (s.stable_reported[j] || s.stable_previous[j] || !has_constituents(j)) continue;
            if (!is_pure(j) && model_kind(j).is(ModelFamily::subo)) continue;
            if (!is_pure(i) && (j == linked_phase_1(i) || j == linked_phase_2(i))) continue;
            const double vj = s.phase_value[j];
            const bool same = vi != 0.0 ? std::fabs(vj - vi) <= 5e-11 * std::fabs(vi) : vj != 0.0 && std::fabs(vj) < 5e-11;
            if (same) s.duplicate_phase[j] = true;
        }
    }
}

// After a phase disappeared inside the last interval, the search starts again from the
// near end without the phases that left.
void begin_re_search()
{
    TargetSearchState& s = state();
    for (int p = first_phase(); p <= last_phase(); ++p) {
        if (s.boundary_mark[p] != BoundaryMark::left) continue;
        s.boundary_mark[p] = BoundaryMark::left_held_out;
        s.stable_previous[p] = false;
    }
    copy_set(s.stable_reference, s.stable_previous);
    s.start_nudge = 0.0;
}

// The limits and the first step of the interval [map_start, map_end].
void set_interval_limits()
{
    TargetSearchState& s = state();
    const double a = s.map_start;
    const double b = s.map_end;
    double lower = std::min(a, b);
    double upper = std::max(a, b);
    if (control().target_variable == TargetVariable::amounts && s.search_stage != 2) {
        if (a == s.map_start_saved && a > kLnOneE10Below) lower += std::fabs(lower) * 1e-6;
        if (b == s.map_end_saved && b < -1e-10) upper -= std::fabs(upper) * 1e-6;
    }
    s.lower_limit = lower;
    s.upper_limit = upper;
    s.step = std::copysign(std::min(std::fabs(s.direction), (upper - lower) / 4.0), s.direction);
}

// The first trial of the interval.
double first_trial(bool disappeared_seen)
{
    const TargetSearchState& s = state();
    const double a = s.map_start;
    const double b = s.map_end;
    double u = 0.0;
    if (disappeared_seen || s.start_nudge <= 0.0) {
        if (control().target_variable != TargetVariable::amounts || (s.search_stage == 3 && b == s.trial_value)) {
            u = a + s.step;
        } else if (s.search_stage == 2 || s.skip_loose_test) {
            u = b - 3.0 * s.step;
        } else {
            u = s.trial_value + s.step;
        }
        return std::min(std::max(u, s.lower_limit), s.upper_limit);
    }
    return a + direction_sign() * std::fabs(a) * 1e-6;
}

// A failed first trial is retried close to the near end, fresh each time.
bool solve_first_trial()
{
    TargetSearchState& s = state();
    apply_trial_value();
    solve_map_trial(false);
    for (int k = 1; k <= 3 && control().calculation_code.failed() && control().calculation_code != kCalcVolumeFailed; ++k) {
        s.trial_value = s.map_start + direction_sign() * k * 1e-5 * std::fabs(s.map_start);
        apply_trial_value();
        solve_map_trial(false);
    }
    return !control().calculation_code.failed();
}

// Amount maps: a phase whose constituent has the same column of the component rows as a pure
// phase stable on the near side cannot be told from it.
bool same_column_as_near_pure_phase(int j)
{
    const AssemblageState& a = assemblage_state;
    const TargetSearchState& s = state();
    if (j <= 0) return false;
    for (int p = system_counts.mixture_phase_count + 1; p <= last_phase(); ++p) {
        if (!s.stable_previous[p]) continue;
        const int k = phase_table.pure_phase_constituent[p];
        if (k <= 0 || k == j) continue;
        bool same = true;
        for (int r = 1; r <= a.row_count && same; ++r) same = a.row_stoichiometry(r, j) == a.row_stoichiometry(r, k);
        if (same) return true;
    }
    return false;
}

// The largest ln activity among the phases outside the near-side set; `disappeared`
// counts the near-side phases the trial lost.
double boundary_function(int stage, int& disappeared)
{
    TargetSearchState& s = state();
    double f = kFailed;
    s.boundary_phase = 0;
    disappeared = 0;
    for (int p = first_phase(); p <= last_phase(); ++p) {
        if (s.duplicate_phase[p]) continue;
        const bool now = s.stable_now[p];
        if (s.stable_previous[p]) {
            if (now || control().pressure == 0.0) continue;
            const bool counted = disappeared == 0 || (is_pure(p) && phase_status.constituent_code[constituent_of(p)] == ConstituentCode::candidate);
            if (counted) ++disappeared;
            continue;
        }
        const double v = s.phase_value[p];
        if (v == kFailed) continue;
        const int j = constituent_of(p);
        if (is_pinned_constituent(j) && std::fabs(v) < 1e-10) continue;
        if (control().target_variable == TargetVariable::amounts && same_column_as_near_pure_phase(j)) continue;
        if (std::fabs(v) < 1e-14 && s.boundary_mark[p] != BoundaryMark::left) {
            // At the edge of forming counts as not formed yet.
            s.phase_value[p] = -1e-14;
        }
        if (s.phase_value[p] > f) offer_phase_candidate(PhaseOffer::taking_part, p, s.boundary_phase, f);
    }
    if (stage == 3 && f == kFailed && s.negative_value < 0.0 && s.negative_value != kFailed && s.positive_value > 0.0) {
        f = s.positive_value;
    }
    return f;
}

// A near-side phase vanished before any other phase could form, so the boundary lies
// before this trial: the phases that left become candidates and the far end is pulled in.
// False when that changed nothing: no phase left anew and the end hardly moved. A phase that
// leaves anew is progress even when the trial was the far end itself (a limit trial), since it
// is a candidate from now on.
bool pull_in_end()
{
    TargetSearchState& s = state();
    if (s.search_stage == 1) {
        for (int p = first_phase(); p <= last_phase(); ++p) {
            if (!s.stable_reference[p] && s.boundary_mark[p] == BoundaryMark::none) s.boundary_mark[p] = BoundaryMark::held_out;
        }
    }
    bool left = false;
    for (int p = first_phase(); p <= last_phase(); ++p) {
        if (s.duplicate_phase[p] || !s.stable_previous[p] || s.stable_now[p]) continue;
        s.boundary_mark[p] = BoundaryMark::left;
        s.stable_previous[p] = false;
        left = true;
    }
    s.search_stage = 2;
    const double old_end = s.map_end;
    s.map_end = s.trial_value;
    return left || std::fabs(s.map_end - old_end) >= 1e-8 * std::fabs(old_end);
}

enum class SearchEnd { converged, failed, no_gas, no_progress };

// The bracketing search over [map_start, map_end] for the zero of the boundary function.
SearchEnd search_interval(bool& disappeared_seen)
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    set_interval_limits();
    s.trial_value = first_trial(disappeared_seen);
    s.step_count = 0;
    int stage = 1;
    int pull_ins = 0;
    for (;;) {
        bool solved = false;
        if (stage == 1) {
            solved = solve_first_trial();
        } else {
            apply_trial_value();
            solve_map_trial(false);
            solved = !c.calculation_code.failed();
        }
        if (c.calculation_code == kCalcVolumeFailed) return SearchEnd::no_gas;
        if (!solved && stage == 1) return SearchEnd::failed;
        double value = kFailed;
        if (solved) {
            settle_trial(false);
            int disappeared = 0;
            value = boundary_function(stage, disappeared);
            if (disappeared > 0 && !(value >= 0.0)) {
                if (++pull_ins > kMaxPullIns || !pull_in_end()) return SearchEnd::no_progress;
                disappeared_seen = true;
                set_interval_limits();
                s.trial_value = first_trial(true);
                s.step_count = 0;
                stage = 1;
                continue;
            }
        }
        c.calculation_code = kCalcDone;
        // A value just below 0 at a limit closes the bracket there.
        const bool on_limit = s.trial_value == s.lower_limit || s.trial_value == s.upper_limit;
        if (stage > 2 && on_limit && s.stage_values[1] < 0.0 && s.stage_values[1] != kFailed && s.stage_values[2] < 0.0 &&
            s.stage_values[2] != kFailed && value < 0.0 && value > -1e-10) {
            value = -value;
        }
        s.stage_values[stage] = value;
        record_trial_in_bracket(stage);
        if (value != kFailed && s.boundary_phase > 0) s.stable_now[s.boundary_phase] = true;
        step_target_variable(stage);
        if (c.calculation_code == kCalcDone) return SearchEnd::converged;
        if (c.calculation_code.failed()) return SearchEnd::failed;
    }
}

// The value between the bracket ends, linear in the activity (as the bracketing step's
// interpolation for logarithmic target functions).
double interpolated_boundary()
{
    const TargetSearchState& s = state();
    const double fn = s.negative_value;
    const double fp = s.positive_value;
    double t = 0.5;
    if (fn == kFailed || std::fabs(fp) == 1e6) {
        t = fn == kFailed ? 1.0 : 0.0;
    } else if (fn < -kLnHuge) {
        t = 1.0;
    } else if (fp > kLnHuge) {
        t = 0.0;
    } else {
        t = (std::exp(fn) - 1.0) / (std::exp(fn) - std::exp(fp));
    }
    if (!(t >= 0.0 && t <= 1.0)) t = 0.5;
    return s.negative_point + (s.positive_point - s.negative_point) * t;
}

// Point equilibria along the rest of the interval, for when the bracketing search ends without
// a boundary. That search follows the activity of the phases outside the near-side set, which
// misses a boundary close to an end of the interval, one where the activity touches 1 without
// crossing it (a miscibility gap closing at its critical point), and one behind a phase that
// leaves first; the stable sets of point equilibria show each of them.
constexpr int kScanPoints = 64;
constexpr int kMaxBisections = 200;
// Points tried between a failed point of the bisection and its far end.
constexpr int kFailedPointProbes = 4;
constexpr double kScanEdgeValue = 1e-12;  // the bracket ends' values: a boundary between them
// How far past the near end the near-side set is taken: beyond the tolerance of a boundary
// reported there, relative to the value and to the interval.
constexpr double kScanNearNudge = 1e-5;
constexpr double kScanNearShare = 1e-7;
// Where a boundary the search converged on is checked from its near side, relative to its value
// (and at least kScanNearShare of the interval, for a value near 0).
constexpr double kNearSideCheck = 1e-5;

// A full equilibrium at u, started afresh; its stable set is in stable_now, and nothing else of
// it is reported: a caller that reports a state at u solves it again. False when it fails.
bool full_equilibrium_at(double u)
{
    TargetSearchState& s = state();
    s.trial_value = u;
    apply_trial_value();
    s.trial_held = false;
    s.set_only_trials = true;
    solve_map_trial(true);
    const bool solved = !control().calculation_code.failed();
    if (solved) settle_trial(false);
    s.set_only_trials = false;
    if (!solved) control().calculation_code = kCalcDone;
    return solved;
}

enum class ReportEnd { reported, repeated, failed, overshot, behind };

// Whether the near-side set still holds a little before boundary u. A search that follows one
// candidate's activity can pass over a boundary where another phase forms or leaves first, or
// where the candidate's activity only touches 1 (the second liquid above a gap's critical
// point): it then converges past the true boundary, where the set has changed already.
// The search state is left as it was.
bool near_side_holds_before(double u, const PhaseSet& near)
{
    TargetSearchState& s = state();
    const double span = std::fabs(s.map_end_saved - s.map_start_saved);
    const double before = u - direction_sign() * std::max(kNearSideCheck * std::fabs(u), kScanNearShare * span);
    if ((before - s.map_start_saved) * s.direction <= 0.0) return true;
    const TargetSearchState kept = s;
    const bool holds = !full_equilibrium_at(before) || same_sets(s.stable_now, near);
    s = kept;
    s.trial_held = false;
    return holds;
}

// The energy the solved state minimises, over RT: its Gibbs energy, less PV at a given volume,
// where the two states compared fill the volume at pressures of their own: at a boundary of the
// magnetic liquid the near side's state stood 4.5e-4 RT above the full one in G, at 5.3e-3 bar
// more, and 2e-6 RT in G - PV; compared in G, the boundary was refused and the map ended with 711.
double trial_energy()
{
    const CalculationControl& c = control();
    const double g = solved_state_energy();
    // 100 J per bar dm3.
    return given_volume_map_trial() ? g - 100.0 * c.pressure * c.volume / c.rt : g;
}

// Whether the near side's state at the boundary, just solved, is the lowest state there: a full
// trial at the same value, every phase free to enter and searched from several starts, may lie
// no lower. A search that follows the phases outside the near side from the compositions they
// last had can close its bracket on a boundary of an upper basin. The solved state and the
// search state are left as they were.
bool near_side_is_lowest()
{
    SolverSnapshot& kept = snapshot_work.map_side;
    take(kept);
    TargetSearchState& s = state();
    const TargetSearchState search = s;
    const double g = trial_energy();
    s.trial_held = false;
    solve_map_trial(true);
    const bool lower = !control().calculation_code.failed() && trial_energy() < g - lower_state_margin();
    restore(kept);
    s = search;
    return !lower;
}

// The largest ln activity, in the reported state, of the phases outside the near-side set.
double largest_ln_activity_outside(const PhaseSet& near)
{
    const ReportedResults& r = reported_results;
    const TargetSearchState& s = state();
    double largest = -kLnHuge;
    for (int p = first_phase(); p <= last_phase(); ++p) {
        if (near[p] || s.duplicate_phase[p]) continue;
        double a = 0.0;
        if (is_pure(p)) {
            const int j = constituent_of(p);
            a = r.species_amount[j] > 0.0 ? 1.0 : r.activity[j];
        } else {
            a = r.phase_amount[p] > 0.0 ? 1.0 : r.phase_activity[p];
        }
        if (a > 0.0) largest = std::max(largest, std::log(a));
    }
    return largest;
}

// A given-volume boundary's near-side state fills the volume to its last digits; a full trial
// at the same value accepts a state up to the given-volume tolerance off it. Where the pressure
// runs over bars within 1e-7 of the volume (the magnetic liquid alone between its gas and its
// second condensed phase), the bracket of full trials closes up to that far past the boundary,
// and the near side's state there stood 0.08 bar past it, the second phase at activity 1.0028.
// The full trial's state, the plain equilibrium at the value, is then the boundary's, where it
// holds the set of either side, `near` or `past` (the boundary phase in its first traces); else
// the near side's state stays. The search state is kept.
void take_full_state_at_boundary(const PhaseSet& near, const PhaseSet& past)
{
    SolverSnapshot& kept = snapshot_work.map_side;
    take(kept);
    TargetSearchState& s = state();
    const TargetSearchState search = s;
    const double excess = largest_ln_activity_outside(near);
    s.trial_held = false;
    solve_map_trial(true);
    bool taken = false;
    if (!control().calculation_code.failed()) {
        settle_trial(true);
        const bool near_set = same_sets(s.stable_now, near);
        taken = (near_set && largest_ln_activity_outside(near) < excess) || (!near_set && same_sets(s.stable_now, past));
    }
    if (!taken) {
        restore(kept);
        control().calculation_code = kCalcDone;
    }
    s = search;
}

// The bracket has converged on boundary u. The set past it is taken from a full
// equilibrium just beyond; a boundary past which nothing changes, or with the same phase at the
// value reported last, is not reported again.
ReportEnd report_boundary(const PhaseSet& near, bool check_near_side)
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    // Where the activity jumps across 1 there is no point of activity 1 in between: the boundary
    // is the near end, whose equilibrium is the near side's.
    const double u = bracket_jumps() ? s.negative_point : interpolated_boundary();
    const double sign = direction_sign();
    // A search restarted from behind the near end can close its bracket there: that is the side
    // the last call left, and reporting it would take the map back over its last boundary.
    if ((u - s.map_start_saved) * sign < 0.0) return ReportEnd::behind;
    if (check_near_side && !near_side_holds_before(u, near)) return ReportEnd::overshot;

    // Whether the ends agree; a stable miscibility-gap partner of the boundary phase.
    const bool ends_agree = s.negative_value >= -0.1 && s.positive_value <= 0.1 && s.positive_value != kFailed &&
                            count_end_set_differences() == 0;
    s.partner_stable = false;
    const int b0 = s.boundary_phase;
    if (b0 > 0 && solver::has_partner(b0) && ends_agree) s.partner_stable = s.stable_now[solver::partner_phase(b0)];

    // A phase that left at the last boundary and lies above the boundary phase is offered again.
    if (b0 > 0) {
        double offered = s.phase_value[b0];
        const double floor_value = std::max(offered, 1e-10);
        for (int p = first_phase(); p <= last_phase(); ++p) {
            if (is_held_out(s.boundary_mark[p]) && !s.duplicate_phase[p] && s.phase_value[p] > floor_value && near[p]) {
                offer_phase_candidate(PhaseOffer::any, p, s.boundary_phase, offered);
            }
        }
    }

    // Confirm the side past the boundary.
    PhaseSet past;
    bool changed = false;
    for (const double e : {1e-6, 1e-5}) {
        s.trial_value = u + sign * std::fabs(e * u);
        apply_trial_value();
        solve_map_trial(true);
        if (c.calculation_code.failed()) {
            if (c.calculation_code == kCalcVolumeFailed) return ReportEnd::failed;
            c.calculation_code = kCalcDone;
            continue;
        }
        settle_trial(false);
        if (!same_sets(s.stable_now, near)) {
            copy_set(past, s.stable_now);
            changed = true;
            break;
        }
    }
    // A full equilibrium just past the boundary may not take up a phase whose activity just passed
    // 1 (a second liquid whose driving force is still tiny): when the boundary phase's activity
    // rises through 1 in the direction of the map, it changes there all the same.
    // A crossing the other way round is no boundary ahead.
    const bool genuine_bracket = s.negative_value < 0.0 && s.negative_value != kFailed && s.positive_value > 0.0;
    const bool rises_ahead = (s.positive_point - s.negative_point) * sign > 0.0;
    if (!changed && b0 > 0 && genuine_bracket && rises_ahead) {
        copy_set(past, near);
        past[b0] = !near[b0];
        s.boundary_phase = b0;
        changed = true;
    }
    // Nothing changes past it: typically a phase that left at the last boundary and still sits
    // at activity 1 there.
    if (!changed) {
        s.trial_value = u;
        return ReportEnd::repeated;
    }
    if (s.boundary_phase == 0 || past[s.boundary_phase] == near[s.boundary_phase]) {
        for (int p = first_phase(); p <= last_phase(); ++p) {
            if (past[p] != near[p]) {
                s.boundary_phase = p;
                break;
            }
        }
    }
    // The same boundary as the last one reported: the same phase at the same value. A phase
    // that left there and sits at activity 1 just past it changes nothing, which is caught above.
    const bool same_value = std::fabs(s.last_reported_value - u) <= std::fabs(u) * 1e-5;
    const int bp = s.boundary_phase;
    if (same_value && bp == s.previous_boundary_phase) {
        s.trial_value = u;
        return ReportEnd::repeated;
    }

    // The state at the boundary, from its near side.
    s.trial_value = u;
    apply_trial_value();
    solve_map_trial(false);
    if (c.calculation_code.failed() && !check_near_side && u != s.negative_point) {
        // A scan's bracket: its near end is a full equilibrium of the near set, a step of the
        // bracket's width from u, where past the boundary even the near side's state can fail.
        s.trial_value = s.negative_point;
        apply_trial_value();
        s.trial_held = false;
        solve_map_trial(true);
        if (!c.calculation_code.failed()) {
            settle_trial(false);
            if (!same_sets(s.stable_now, near)) c.calculation_code = kCalcVolumeFailed;
        }
    }
    if (c.calculation_code.failed()) return ReportEnd::failed;
    if (!near_side_is_lowest()) return ReportEnd::overshot;
    settle_trial(true);
    if (given_volume_map_trial() && largest_ln_activity_outside(near) > kBoundaryLnActivityExcess) {
        take_full_state_at_boundary(near, past);
    }
    for (int p = first_phase(); p <= last_phase(); ++p) {
        if (!past[p] && near[p]) s.boundary_mark[p] = BoundaryMark::left;
        s.stable_reference[p] = past[p] || near[p];
    }
    copy_set(s.stable_now, past);
    s.last_reported_value = s.trial_value;
    s.previous_boundary_phase = bp;
    s.map_end = s.map_end_saved;
    // The boundary's own incoming amounts, for an amount map, in its results and its table. The
    // code stays as the boundary's equilibrium left it until its table has been written.
    record_incoming_amounts();
    return ReportEnd::reported;
}

// Point k of kScanPoints equal steps over (a, b]: steps of the variable, or for an amount map of
// the parameter x itself, since equal steps of ln x put all but a few points near the start.
double scan_point(double a, double b, int k)
{
    if (k == kScanPoints) return b;
    if (control().target_variable != TargetVariable::amounts) return a + (b - a) * k / kScanPoints;
    const double xa = std::exp(a);
    return std::log(xa + (std::exp(b) - xa) * k / kScanPoints);
}

// Points of (a, b] in kScanPoints equal steps, up to the first whose stable set is not `near`:
// true with that point in `past` and the last one that held `near` in `inside`.
bool scan_for_set_change(const PhaseSet& near, double a, double b, double& inside, double& past)
{
    const TargetSearchState& s = state();
    for (int k = 1; k <= kScanPoints; ++k) {
        const double u = scan_point(a, b, k);
        if (!full_equilibrium_at(u)) continue;
        if (!same_sets(s.stable_now, near)) {
            past = u;
            return true;
        }
        inside = u;
    }
    return false;
}

// The first point of (a, b] whose stable set is not `near`, as a bracket a few times the last
// digits of the variable wide; the bracket ends as the bracketing search leaves them. False
// when every point holds the near set (or fails).
bool bracket_first_set_change(const PhaseSet& near, double a, double b)
{
    TargetSearchState& s = state();
    double inside = a;
    double past = b;
    if (!scan_for_set_change(near, a, b, inside, past)) return false;
    PhaseSet far;
    copy_set(far, s.stable_now);
    const double width = 1e-9 * std::max({1.0, std::fabs(inside), std::fabs(past)});
    for (int i = 0; i < kMaxBisections && std::fabs(past - inside) > width; ++i) {
        const double m = 0.5 * (inside + past);
        if (!full_equilibrium_at(m)) {
            // Where a phase starts to form its first traces can defeat a fresh equilibrium (a
            // melt's second copy at 1e-6 mol beside the first): the points between the failed one
            // and the far side tell whether the change lies before it. Failing up to the far
            // side's state, the change lies before those failures or at their near edge.
            double beyond = m;
            bool solved = false;
            for (int k = 0; k < kFailedPointProbes && !solved && std::fabs(past - beyond) > width; ++k) {
                beyond = 0.5 * (beyond + past);
                solved = full_equilibrium_at(beyond);
            }
            if (!solved) {
                past = m;
            } else if (same_sets(s.stable_now, near)) {
                inside = beyond;
            } else {
                past = beyond;
                copy_set(far, s.stable_now);
            }
            continue;
        }
        if (same_sets(s.stable_now, near)) {
            inside = m;
        } else {
            past = m;
            copy_set(far, s.stable_now);
        }
    }
    s.negative_point = inside;
    s.negative_value = -kScanEdgeValue;
    s.positive_point = past;
    s.positive_value = kScanEdgeValue;
    copy_set(s.stable_negative, near);
    copy_set(s.stable_positive, far);
    copy_set(s.stable_now, far);
    s.boundary_phase = 0;
    for (int p = first_phase(); p <= last_phase() && s.boundary_phase == 0; ++p) {
        if (far[p] != near[p]) s.boundary_phase = p;
    }
    return true;
}

// The first set change over (a, b] from `near`, reported as a boundary. False when there is none
// or it is not reported; a failure's code is left.
bool report_first_change(const PhaseSet& near, double a, double b)
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    const TargetSearchState kept = s;
    copy_set(s.stable_previous, near);
    copy_set(s.stable_reference, near);
    for (int p = 1; p <= kMaxPhases; ++p) s.boundary_mark[p] = BoundaryMark::none;
    if (bracket_first_set_change(near, a, b)) {
        const ReportEnd end = report_boundary(near, false);
        if (end == ReportEnd::reported) return true;
        if (end == ReportEnd::failed && c.calculation_code.failed()) return false;
    }
    s = kept;
    c.calculation_code = kCalcDone;
    return false;
}

// The bracketing search found no boundary: the search state goes back to the start of the call
// (`entry`) and point equilibria look for one. The near-side set is that of a full equilibrium
// just past the near end, which a boundary reported there within its tolerance leaves behind;
// the restricted equilibrium of the report keeps to it. True when a boundary is reported; false
// with 711 when the stable set never changes over the rest of the interval.
bool scan_for_boundary(const TargetSearchState& entry, const PhaseSet& near_previous)
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    const double last_trial = s.trial_value;
    s = entry;
    c.calculation_code = kCalcDone;
    const double b = s.map_end_saved;
    const double a0 = s.map_start_saved;
    const double a = a0 + std::copysign(std::max(kScanNearNudge * std::fabs(a0), kScanNearShare * std::fabs(b - a0)), b - a0);
    PhaseSet near;
    copy_set(near, near_previous);
    // Nothing is left to scan once the near end's nudge reaches the far end.
    const bool room = (b - a) * (b - a0) > 0.0;
    const bool solved_past_nudge = room && full_equilibrium_at(a);
    if (solved_past_nudge) copy_set(near, s.stable_now);
    // A near end next to a boundary, closer than the nudge: the set changes between the near end
    // and the nudge, or, at the start of a map, fresh equilibria fail past it (they did at the first
    // traces of the oxysulfide melt's second copy, up to 1e-4 past a start on its boundary). That boundary
    // is the next one, searched from the near end's own set: from the start of the map, or from
    // where the set past the last boundary was confirmed. Taken from the set past the nudge, the
    // change was hidden, and maps started within 1e-8 (relative) of a boundary, or with two
    // boundaries as close (the magnetic liquid's second condensed phase leaving, its gas forming),
    // ended with 711 or 701.
    const bool first_of_map = s.previous_boundary_phase == 0 && s.last_reported_value == 0.0;
    const double from = first_of_map ? a0 : a0 + std::copysign(1e-6 * std::fabs(a0), b - a0);
    const bool set_changes = solved_past_nudge && !same_sets(near, near_previous);
    const bool from_near_end = room && (a - from) * (b - a0) > 0.0 && (set_changes || (first_of_map && !solved_past_nudge));
    bool scanned_whole = false;
    if (from_near_end) {
        const TargetSearchState before = s;
        if (report_first_change(near_previous, from, solved_past_nudge ? a : b)) return true;
        // Not reported from there: the search goes on from the nudge as before.
        s = before;
        scanned_whole = !solved_past_nudge && !c.calculation_code.failed();
        c.calculation_code = kCalcDone;
    }
    if (!c.calculation_code.failed() && room && !scanned_whole && report_first_change(near, a, b)) return true;
    if (c.calculation_code.failed()) {
        s.map_end = s.map_end_saved;
        return false;
    }
    // Nothing found: the variable stays where the search left it.
    s.trial_value = last_trial;
    apply_trial_value();
    s.map_end = s.map_end_saved;
    c.calculation_code = kCalcNoSolution;
    return false;
}

// An amount map's parameter x runs over [1e-10, 1 - 1e-10] of the intervals from the start
// amounts to those now set, the end's.
void set_amount_intervals()
{
    ConditionList& list = condition_list;
    for (int i = 1; i <= list.condition_count; ++i) {
        if (is_mapped(i)) list.target_interval[i] = list.saved_value[i] - list.start_value[i];
    }
}

// Third call: the boundary search starts at the start point, towards the end point.
void begin_boundary_searches()
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    c.target = {.kind = TargetKind::boundary_search};
    for (int p = 1; p <= kMaxPhases; ++p) {
        s.stable_reference[p] = s.stable_previous[p];
        s.boundary_mark[p] = BoundaryMark::none;
    }
    switch (c.target_variable) {
    case TargetVariable::pressure:
        s.map_end = std::log(c.pressure);
        c.pressure = s.saved_pressure;
        s.direction = mapping_settings.mapping_ratio - 1.0 >= 0.0 ? 1.0 : -1.0;
        break;
    case TargetVariable::volume:
        s.map_end = std::log(c.volume);
        c.volume = s.saved_volume;
        // Towards the end, also for a decreasing volume map (the ratio stays 1 for volumes).
        s.direction = s.map_end >= std::log(s.saved_volume) ? 1.0 : -1.0;
        break;
    case TargetVariable::temperature:
        s.map_end = c.temperature;
        c.temperature = s.saved_temperature;
        s.direction = mapping_settings.mapping_temperature_difference >= 0.0 ? 100.0 : -100.0;
        break;
    default: {
        s.map_end = -1e-10;
        c.target_parameter = 1e-10;
        s.direction = 0.5;
        set_amount_intervals();
        break;
    }
    }
    s.previous_boundary_phase = 0;
    s.search_stage = 1;
    s.phase_limit = c.phase_count_limit;
    s.start_nudge = 0.0;
    s.last_reported_value = 0.0;
    s.boundary_call_count = 0;
}

// Later calls: the set past the last boundary is the near side now.
void begin_next_boundary_search()
{
    TargetSearchState& s = state();
    for (int p = 1; p <= kMaxPhases; ++p) {
        s.stable_reference[p] = s.stable_previous[p];
        s.stable_previous[p] = s.stable_now[p];
        if (s.boundary_mark[p] == BoundaryMark::held_out) s.boundary_mark[p] = BoundaryMark::none;
    }
    s.start_nudge = 1e-6;
}

// Whether the set past the boundary just reported, which is the set at the end of the map,
// changes before that end all the same (a phase that forms and leaves again in between). The
// results stay those at the boundary.
bool changes_before_end()
{
    TargetSearchState& s = state();
    const double u = s.trial_value;
    const double b = s.map_end_saved;
    const double a = u + std::copysign(std::max(kScanNearNudge * std::fabs(u), kScanNearShare * std::fabs(b - u)), b - u);
    if ((b - a) * (b - u) <= 0.0) return false;
    PhaseSet past;
    copy_set(past, s.stable_now);
    // The boundary's state as reported, taken back after the scan rather than solved again: a
    // second solve starts from the scan's last state, so it need not reach the state the boundary
    // was reported (and checked) with; at a given volume it cost a first solve and a pressure
    // search (11.3 thousand evaluations on the oxysulfide melt's temperature map) for the same
    // reported results; and just past a boundary where a melt's second copy forms it could fail.
    SolverSnapshot& boundary = snapshot_work.map_side;
    take(boundary);
    double inside = a;
    double changed_at = b;
    const bool changes = scan_for_set_change(past, a, b, inside, changed_at);
    restore(boundary);
    record_incoming_amounts();
    copy_set(s.stable_now, past);
    return changes;
}

// Whether the stable set changes between the two ends of a map whose ends hold the same phases
// (a phase that forms and leaves again in between). The end point's state is kept through the
// scan and taken back after it: solved again as a map's trial, a given volume's end point had no
// lowest-state search and no pressure search after it, and reported a pressure and amounts of
// another state (16 kJ above the end point's G on the three-cation melt with its gas).
bool changes_between_ends()
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    SolverSnapshot& end_point = snapshot_work.map_side;
    take(end_point);
    double a = 0.0;
    double b = 0.0;
    switch (c.target_variable) {
    case TargetVariable::pressure: a = std::log(s.saved_pressure), b = std::log(c.pressure); break;
    case TargetVariable::volume: a = std::log(s.saved_volume), b = std::log(c.volume); break;
    case TargetVariable::temperature: a = s.saved_temperature, b = c.temperature; break;
    default:
        a = std::log(1e-10);
        b = -1e-10;
        set_amount_intervals();
        break;
    }
    if (!(std::isfinite(a) && std::isfinite(b)) || a == b) return false;
    PhaseSet ends;
    copy_set(ends, s.stable_now);
    double inside = a;
    double changed_at = b;
    const bool changes = scan_for_set_change(ends, a, b, inside, changed_at);
    restore(end_point);
    return changes;
}

// A stable order/disorder partner at the boundary: just past it, one of the two forms stays.
void settle_partner_at_boundary()
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    const int b = s.boundary_phase;
    const int q = solver::partner_phase(b);
    s.stable_previous[b] = true;
    const double t = s.trial_value;
    s.trial_value = t + direction_sign() * std::fabs(t) * 0.001;
    apply_trial_value();
    solve_equilibrium(kStartFresh);
    PhaseSet kept;
    copy_set(kept, s.stable_now);
    if (q > 0 && !(kept[b] && kept[q])) {
        if (s.boundary_mark[b] == BoundaryMark::left) {
            kept[q] = true;
            kept[b] = false;
            s.stable_reference[b] = false;
        } else {
            kept[b] = true;
            kept[q] = false;
            s.stable_reference[q] = false;
        }
    }
    // The results stay those at the boundary.
    s.trial_value = t;
    apply_trial_value();
    solve_map_trial(false);
    if (!c.calculation_code.failed()) settle_trial(true);
    copy_set(s.stable_now, kept);
}

}  // namespace

void finish_map_end_point(CalculationCode entry_code)
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    record_stable_phases();
    // A call after a failed end-point calculation retries it as the end point.
    if (entry_code == kCalcMapEndPoint || entry_code.failed()) {
        copy_set(s.stable_previous, s.stable_reported);
        copy_set(s.stable_reported, s.stable_now);
        const bool same = same_sets(s.stable_previous, s.stable_reported);
        const bool changes = same && changes_between_ends();
        s.scan_boundaries = changes && c.target_variable == TargetVariable::amounts;
        c.calculation_code = same && !changes ? kCalcDone : kCalcMapFirstBoundary;
        return;
    }
    s.scan_boundaries = false;
    copy_set(s.stable_reported, s.stable_now);
    switch (c.target_variable) {
    case TargetVariable::pressure: s.saved_pressure = c.pressure; break;
    case TargetVariable::volume: s.saved_volume = c.volume; break;
    case TargetVariable::temperature: s.saved_temperature = c.temperature; break;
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
    s.boundary_call_count = 0;
    c.calculation_code = kCalcMapEndPoint;
}

bool continue_phase_map(CalculationCode entry_code)
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    // Each call's first trial starts afresh, and solves again what an earlier call saw fail.
    s.trial_held = false;
    s.failed_volume_trial.held = false;
    if (entry_code == kCalcMapFirstBoundary) {
        begin_boundary_searches();
    } else {
        begin_next_boundary_search();
    }
    // Every map has the same bound on its continuation calls, whatever it varies.
    if (++s.boundary_call_count > kMaxBoundaries) {
        c.calculation_code = kCalcNoSolution;
        return false;
    }
    s.boundary_phase = 0;
    return map_next_phase_boundary();
}

void finish_phase_map_boundary()
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    c.calculation_code = kCalcDone;
    if (s.partner_stable) settle_partner_at_boundary();
    // The map is complete once the set past the boundary is the set at its end. The phases that
    // left at the boundary are out of that set, so a boundary where one phase leaves and another
    // joins can end the map.
    s.change_count = count_differences(s.stable_now, s.stable_reported);
    c.calculation_code = s.change_count == 0 && !changes_before_end() ? kCalcDone : kCalcMapNextBoundary;
}

bool map_next_phase_boundary()
{
    TargetSearchState& s = state();
    CalculationControl& c = control();
    set_near_end();
    mark_duplicate_phases();
    if (s.search_stage == 2) begin_re_search();
    s.search_stage = 1;
    s.search_restarted = false;
    s.boundary_repeated = false;
    // Nothing left between the near end and the end of the map.
    if ((s.map_end - s.map_start) * s.direction <= 0.0) {
        c.calculation_code = kCalcNoSolution;
        return false;
    }
    PhaseSet near;
    copy_set(near, s.stable_previous);
    const TargetSearchState entry = s;
    if (s.scan_boundaries) return scan_for_boundary(entry, near);
    bool disappeared_seen = false;
    for (;;) {
        switch (search_interval(disappeared_seen)) {
        case SearchEnd::no_gas:
            c.calculation_code = kCalcVolumeFailed;
            s.map_end = s.map_end_saved;
            return false;
        case SearchEnd::no_progress: return scan_for_boundary(entry, near);
        case SearchEnd::failed: {
            // Restart once from a little behind the near end.
            s.map_end = s.map_end_saved;
            if (s.search_restarted) return scan_for_boundary(entry, near);
            s.search_restarted = true;
            for (int p = 1; p <= kMaxPhases; ++p) {
                if (s.boundary_mark[p] != BoundaryMark::left_held_out) s.boundary_mark[p] = BoundaryMark::none;
            }
            copy_set(s.stable_reference, s.stable_previous);
            s.search_stage = 3;
            const double u0 = s.map_start_saved;
            s.map_start = u0 - direction_sign() * std::fabs(u0) * 0.001;
            c.calculation_code = kCalcDone;
            break;
        }
        case SearchEnd::converged:
            switch (report_boundary(near, true)) {
            case ReportEnd::reported: return true;
            case ReportEnd::overshot:
            case ReportEnd::behind: return scan_for_boundary(entry, near);
            case ReportEnd::failed:
                s.map_end = s.map_end_saved;
                return false;
            case ReportEnd::repeated: {
                // Past the same boundary once; a second time there is none to find.
                s.map_end = s.map_end_saved;
                if (s.boundary_repeated) return scan_for_boundary(entry, near);
                s.boundary_repeated = true;
                const double u = s.trial_value;
                s.map_start = u + direction_sign() * std::fabs(u) * 0.001;
                s.search_stage = 1;
                c.calculation_code = kCalcDone;
                break;
            }
            }
            break;
        }
    }
}

}  // namespace qv
