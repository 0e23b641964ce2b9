// The bracketing step: the bracket of a one-variable search, its next trial and its stopping rules.
#include "platform/codes.hpp"
#include "solver/bracketing_step.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/data_model.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/target_search_in_limits.hpp"
#include "solver/shared/target_search_state.hpp"
#include "solver/solve_equilibrium.hpp"

namespace qv {

namespace {

constexpr double kFailed = kFailedTrialValue;
constexpr double kSaturatedOther = 1e6;

constexpr int kMaxSteps = 99;
// An amount map takes back the step of a failed trial; its trials are bounded all the same.
constexpr int kMaxTrials = 2 * kMaxSteps;

TargetSearchState& state() { return target_search_state; }
void set_code(CalculationCode code) { calculation_control.calculation_code = code; }

double clamp_to_limits(double x)
{
    const TargetSearchState& s = state();
    return std::min(std::max(x, s.lower_limit), s.upper_limit);
}

bool genuine(double v) { return v != kFailed; }
bool saturated(double v) { return std::fabs(v) == kLnHuge || v == kSaturatedOther; }
bool bracket_exists() { return state().negative_value * state().positive_value != 0.0; }

void save_end(bool negative, double v)
{
    TargetSearchState& s = state();
    if (negative) {
        s.negative_point = s.trial_value;
        s.negative_value = v;
        s.negative_energy = solved_state_energy();
        s.negative_settled = s.trial_settled;
    } else {
        s.positive_point = s.trial_value;
        s.positive_value = v;
        s.positive_energy = solved_state_energy();
        s.positive_settled = s.trial_settled;
    }
    auto& set = negative ? s.stable_negative : s.stable_positive;
    for (int p = 1; p <= kMaxPhases; ++p) set[p] = s.stable_now[p];
    auto& values = negative ? s.negative_state : s.positive_state;
    for (int i = 1; i <= kMaxConditions; ++i) values[i] = condition_list.internal_value[i];
    // The ends keep the minimiser's state, which the final state is interpolated in.
    const EquilibriumResults& r = equilibrium_results;
    auto& amount = negative ? s.negative_amount : s.positive_amount;
    for (int j = 1; j <= kMaxSlots; ++j) amount[j] = r.species_amount[j];
    auto& phase_amount = negative ? s.negative_phase_amount : s.positive_phase_amount;
    for (int p = 1; p <= kMaxPhases; ++p) phase_amount[p] = r.phase_amount[p];
    auto& trial = negative ? s.negative_trial_amount : s.positive_trial_amount;
    auto& activity = negative ? s.negative_phase_activity : s.positive_phase_activity;
    for (int j = 1; j <= kMaxSlots; ++j) trial[j] = 0.0;
    for (int p = 1; p <= kMaxPhases; ++p) activity[p] = 0.0;
    const int last = std::min(system_counts.mixture_phase_count, kMaxPhases);
    for (int p = std::max(system_counts.first_phase, 1); p <= last; ++p) {
        activity[p] = r.phase_activity[p];
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            trial[j] = r.mole_fraction[j] * activity[p];
        }
    }
}

// A search that found no bracket: the lower limit, then the upper one, then no solution.
void limit_trial()
{
    TargetSearchState& s = state();
    if (s.limit_count >= 2) {
        set_code(kCalcNoSolution);
        return;
    }
    const bool lower = s.limit_count == 0;
    bool& tried = lower ? s.lower_tried : s.upper_tried;
    if (tried) {
        set_code(kCalcNoSolution);
        return;
    }
    tried = true;
    ++s.limit_count;
    if (lower) {
        s.trial_value = s.lower_limit;
        s.search_lower = s.lower_limit;
    } else {
        s.trial_value = s.upper_limit;
        s.search_upper = s.upper_limit;
    }
    set_code(kCalcLimitTrial);
}

// Goes to one limit unless it was tried already (kCalcNoSolution).
bool go_to_limit(bool upper)
{
    TargetSearchState& s = state();
    bool& tried = upper ? s.upper_tried : s.lower_tried;
    if (tried) {
        set_code(kCalcNoSolution);
        return false;
    }
    tried = true;
    s.trial_value = upper ? s.upper_limit : s.lower_limit;
    return true;
}

// Placement of the estimate x among the limits and the search bounds.
void place_estimate(double x, double pmin, double pmax)
{
    TargetSearchState& s = state();
    if (x <= pmin && pmin == s.lower_limit) {
        if (s.upper_tried || x == pmin) {
            set_code(kCalcNoSolution);
        } else if (s.limit_count == 2) {
            set_code(kCalcBelowLowest);
        } else {
            s.limit_count = 2;
            if (go_to_limit(true)) s.search_upper = s.upper_limit;
        }
    } else if (x >= pmax && pmax == s.upper_limit) {
        if (s.lower_tried || x == pmax) {
            set_code(kCalcNoSolution);
        } else if (s.limit_count == 2) {
            set_code(kCalcAboveHighest);
        } else {
            s.limit_count = 2;
            if (go_to_limit(false)) s.search_lower = s.lower_limit;
        }
    } else if (x < s.lower_limit && s.search_lower == s.lower_limit) {
        go_to_limit(false);
    } else if (x > s.upper_limit && s.search_upper == s.upper_limit) {
        go_to_limit(true);
    } else if (x < s.search_lower) {
        s.search_lower = 0.5 * (s.search_lower + pmin);
        s.trial_value = s.search_lower;
    } else if (x > s.search_upper) {
        s.search_upper = 0.5 * (s.search_upper + pmax);
        s.trial_value = s.search_upper;
    } else {
        s.trial_value = x;
    }
}

// Bracket rules: keeps the estimate inside the bracket, away from its ends.
double bracket_rules(double x, double newest)
{
    const TargetSearchState& s = state();
    const double xn = s.negative_point;
    const double xp = s.positive_point;
    const double fn = s.negative_value;
    const double fp = s.positive_value;
    const double lo = std::min(xn, xp);
    const double hi = std::max(xn, xp);
    if (x < lo || x > hi) {
        const double linear = xn + (xp - xn) * fn / (fn - fp);
        if (std::fabs(linear - newest) < 0.01 * std::fabs(linear)) return xn + 0.01 * (xp - xn);
        return linear;
    }
    if (x == xn) return xn + 0.01 * (xp - xn);
    if (x == xp) return xp - 0.01 * (xp - xn);
    const bool system_property = calculation_control.target.is(TargetKind::system_property);
    const double an = std::fabs(fn);
    double g = 0.0;
    if (fn > -1e-10 || fp < 1e-10) {
        g = 0.01;
    } else if (system_property &&
               (fn > -0.001 || fp < 0.001 || std::min(an, fp) > 0.001 * std::max(an, fp))) {
        g = 0.01;
    } else if (fn < -1.0 || fp > 1.0) {
        g = 0.5;
    } else if (fn < -0.01 || fp > 0.01) {
        g = 0.1;
    } else if (an < 0.001 * fp || fp < 0.001 * an) {
        g = 0.5;
    } else if (an < 0.01 * fp || fp < 0.01 * an) {
        g = 0.1;
    } else if (s.flat_tolerance == 0.0) {
        g = 0.1;
    } else {
        g = std::fabs(xp - xn) < 0.5 * (s.upper_limit - s.lower_limit) ? 0.01 : 0.1;
    }
    const double r = (x - xn) / (xp - x);
    if (r < g) return xn + g * (xp - xn);
    if (r * g > 1.0) return xp - g * (xp - xn);
    return x;
}

// A trial the bracket rules place 1 % of the width from the end that the trial just made moved
// halves the bracket instead. Where the value jumps across zero (a volume at one pressure, an
// activity that leaps) every interpolation lands on the near end, and steps of 1 % would spend
// the step limit before the bracket closes; a zero that does lie close to that end is still
// found by halving.
double guard_in_bracket(double x, double newest)
{
    const TargetSearchState& s = state();
    const double guarded = bracket_rules(x, newest);
    if (s.moved_end == 0) return guarded;
    const double width = std::fabs(s.positive_point - s.negative_point);
    const double moved = s.moved_end < 0 ? s.negative_point : s.positive_point;
    // 1 % and the rounding of a narrow bracket far from 0.
    const double crawl = 0.011 * width + 8.0 * std::numeric_limits<double>::epsilon() * std::fabs(moved);
    if (std::fabs(guarded - moved) > crawl) return guarded;
    return 0.5 * (s.negative_point + s.positive_point);
}

// True when the middle one of the three stage points carries the smallest or largest value.
bool middle_point_is_extreme()
{
    const TargetSearchState& s = state();
    int order[3] = {1, 2, 3};
    std::sort(order, order + 3, [&](int a, int b) { return s.stage_points[a] < s.stage_points[b]; });
    const double fm = s.stage_values[order[1]];
    const double f1 = s.stage_values[order[0]];
    const double f3 = s.stage_values[order[2]];
    return (fm <= f1 && fm <= f3) || (fm >= f1 && fm >= f3);
}

// Whether p lies between the bracket ends. An end taken back to an older point outside them
// widens the bracket, and its midpoint can then be the trial just made, repeated bit for bit
// until the step limit (a volume that jumps at one pressure).
bool within_bracket(double p)
{
    const TargetSearchState& s = state();
    return p >= std::min(s.negative_point, s.positive_point) && p <= std::max(s.negative_point, s.positive_point);
}

// Three genuine values: the parabola estimate. Returns false when the limit
// trials take over.
bool parabola_estimate(double pmin, double pmax, double& x, bool& use_bracket_rules)
{
    TargetSearchState& s = state();
    const double p1 = s.stage_points[1], p2 = s.stage_points[2], p3 = s.stage_points[3];
    const double f1 = s.stage_values[1], f2 = s.stage_values[2], f3 = s.stage_values[3];
    const double fmax = std::max({std::fabs(f1), std::fabs(f2), std::fabs(f3)});
    const double spread = std::max({std::fabs(f1 - f2), std::fabs(f2 - f3), std::fabs(f1 - f3)});
    const bool distinct = p1 != p2 && p2 != p3 && p1 != p3;
    double a = 0.0;
    double d12 = 0.0;
    if (distinct) {
        d12 = (f2 - f1) / (p2 - p1);
        const double d23 = (f3 - f2) / (p3 - p2);
        a = (d23 - d12) / (p3 - p1);
    }
    const double width = pmax - pmin;
    if (!(spread >= 1e-5 * fmax) || !distinct || !(std::fabs(a) * width * width > 1e-10 * fmax)) {
        // No usable parabola: with a bracket the linear estimate between its ends; else the limits.
        if (!bracket_exists() || !genuine(s.negative_value) || !genuine(s.positive_value)) return false;
        x = s.negative_point +
            (s.positive_point - s.negative_point) * s.negative_value / (s.negative_value - s.positive_value);
        use_bracket_rules = true;
        return true;
    }
    const double xv = 0.5 * (p1 + p2) - d12 / (2.0 * a);
    const double d2 = (p3 - xv) * (p3 - xv) - f3 / a;
    if (d2 > 0.0) {
        const double d = std::sqrt(d2);
        const double big_a = std::min(pmin + d, pmax);
        const double big_b = std::max(pmax - d, pmin);
        if (xv < std::min(big_a, big_b)) {
            x = xv + d;
        } else if (xv > std::max(big_a, big_b)) {
            x = xv - d;
        } else {
            x = xv;
            const int kept = std::fabs(s.stage_values[1]) < std::fabs(s.stage_values[2]) ? 1 : 2;
            if (big_a <= big_b && bracket_exists() && within_bracket(s.stage_points[kept])) {
                const double v = s.stage_values[kept];
                if (v < 0.0) {
                    s.negative_point = s.stage_points[kept];
                    s.negative_value = v;
                } else {
                    s.positive_point = s.stage_points[kept];
                    s.positive_value = v;
                }
            } else if (big_b < big_a && middle_point_is_extreme()) {
                s.search_lower = pmin;
                s.search_upper = pmax;
            }
        }
        use_bracket_rules = true;
        return true;
    }
    if (std::fabs(f3) <= 1e-7) {
        x = xv;
    } else {
        const double reach = std::sqrt(-d2);
        x = std::min(std::max(xv, s.trial_value - reach), s.trial_value + reach);
    }
    if (middle_point_is_extreme()) {
        s.search_lower = std::min(pmin, x);
        s.search_upper = std::max(pmax, x);
    }
    use_bracket_rules = false;
    return true;
}

// Whether the three trials of an activity search without a bracket close on an extremum of F
// that keeps one sign: the middle one nearest zero, the three within the width at which the
// search counts its range as spent, and the parabola through them no nearer zero at its vertex
// than half the middle value. Trials nearer that vertex cannot reach zero; the limits are left to
// decide. (Other targets keep their paths: a formation target's F can touch zero there.)
bool extremum_located(double pmin, double pmax)
{
    const TargetSearchState& s = state();
    const CalculationControl& c = calculation_control;
    if (bracket_exists() || !c.target.is(TargetKind::relative_activity) || c.input_mode.searching()) return false;
    int order[3] = {1, 2, 3};
    std::sort(order, order + 3, [&](int a, int b) { return s.stage_points[a] < s.stage_points[b]; });
    const double xl = s.stage_points[order[0]], xm = s.stage_points[order[1]], xr = s.stage_points[order[2]];
    const double fl = s.stage_values[order[0]], fm = s.stage_values[order[1]], fr = s.stage_values[order[2]];
    for (const double f : {fl, fm, fr}) {
        if (!genuine(f) || saturated(f) || (f < 0.0) != (fm < 0.0)) return false;
    }
    if (!(xl < xm && xm < xr) || !(std::fabs(fm) < std::fabs(fl) && std::fabs(fm) < std::fabs(fr))) return false;
    if (pmax - pmin > std::max(0.1 * std::fabs(s.step), 0.001 * std::fabs(xm))) return false;
    // The parabola f(x) = fl + d (x - xl) + a (x - xl)(x - xm) at its vertex.
    const double d = (fm - fl) / (xm - xl);
    const double a = ((fr - fm) / (xr - xm) - d) / (xr - xl);
    if (!(a != 0.0) || (a > 0.0) != (fm > 0.0)) return false;
    const double xv = 0.5 * (xl + xm) - d / (2.0 * a);
    const double fv = fl + d * (xv - xl) + a * (xv - xl) * (xv - xm);
    return (fv < 0.0) == (fm < 0.0) && std::fabs(fv) >= 0.5 * std::fabs(fm);
}

// Both bracket ends failed: a step back, one further, then the limits.
void failed_ends_trial(double pmin, double pmax)
{
    TargetSearchState& s = state();
    if (s.failure_count < 2) {
        ++s.failure_count;
        if (s.failure_count == 1) {
            const double back = s.step > 0.0 ? pmin - std::fabs(s.step) : pmax + std::fabs(s.step);
            s.retry_point = clamp_to_limits(back);
            s.trial_value = s.retry_point;
            if (s.retry_point == s.lower_limit || s.retry_point == s.upper_limit) s.failure_count = 2;
        } else {
            s.retry_point = clamp_to_limits(s.retry_point - s.step);
            s.trial_value = s.retry_point;
        }
        return;
    }
    const bool at_upper = s.trial_value == s.upper_limit;
    go_to_limit(!at_upper);
}

// One failed value among the three: the two genuine points decide.
void one_failed_trial(double pmin, double pmax)
{
    TargetSearchState& s = state();
    int failed = 1;
    for (int i = 1; i <= 3; ++i) {
        if (!genuine(s.stage_values[i])) failed = i;
    }
    const int a = failed == 1 ? 2 : 1;
    const int b = failed == 3 ? 2 : 3;
    const double pf = s.stage_points[failed];
    const double pa = s.stage_points[a], pb = s.stage_points[b];
    const double fa = s.stage_values[a], fb = s.stage_values[b];
    const double near = std::fabs(pf - pa) <= std::fabs(pf - pb) ? pa : pb;
    if (std::fabs(pf - near) <= 1e-6 * std::fabs(near)) {
        set_code(kCalcDone);
        return;
    }
    double x = fa != fb ? pa + (pb - pa) * fa / (fa - fb) : 0.5 * (pf + near);
    if (!(x >= pmin && x <= pmax)) x = 0.5 * (pf + near);
    place_estimate(x, pmin, pmax);
}

// Two failed values among the three while the positive end is genuine (a phase that cannot form
// on one side and can on the other): the change lies between the genuine point and the nearer
// failed one, so that interval is halved. As with a single failed value, the search has converged
// once the two lie within a relative 1e-6.
void failed_beside_positive_end_trial(double pmin, double pmax)
{
    TargetSearchState& s = state();
    const double pg = s.positive_point;
    double near = 0.0;
    bool found = false;
    for (int i = 1; i <= 3; ++i) {
        if (genuine(s.stage_values[i])) continue;
        const double pf = s.stage_points[i];
        if (!found || std::fabs(pf - pg) < std::fabs(near - pg)) near = pf;
        found = true;
    }
    if (!found || std::fabs(near - pg) <= 1e-6 * std::fabs(pg)) {
        set_code(kCalcDone);
        return;
    }
    place_estimate(0.5 * (near + pg), pmin, pmax);
}

// The points kept for the next stage.
void keep_points()
{
    TargetSearchState& s = state();
    if (s.negative_value < 0.0 && s.positive_value != 0.0) {
        s.stage_points[1] = s.negative_point;
        s.stage_points[2] = s.positive_point;
        s.stage_values[1] = s.negative_value;
        s.stage_values[2] = s.positive_value;
    } else {
        int replaced = std::fabs(s.stage_values[2]) > std::fabs(s.stage_values[1]) ? 2 : 1;
        const auto on_limit = [&](double p) { return p == s.lower_limit || p == s.upper_limit; };
        if (replaced == 2 && on_limit(s.stage_points[2]) && !on_limit(s.stage_points[3])) replaced = 1;
        s.stage_points[replaced] = s.stage_points[3];
        s.stage_values[replaced] = s.stage_values[3];
    }
    if (s.step_count == 50) {
        s.stage_values[1] = s.stage_values[3];
        s.stage_values[2] = s.stage_values[3];
    }
}

void second_step(int& stage)
{
    TargetSearchState& s = state();
    const double f1 = s.stage_values[1];
    const double f2 = s.stage_values[2];
    stage = 3;
    set_code(kCalcEarlyTrial);
    if (std::fabs(f2) * 1e-5 >= std::fabs(f1 - f2)) {
        s.trial_value = clamp_to_limits(s.trial_value + s.step);
        return;
    }
    if (s.negative_value == kFailed || s.positive_value == kFailed) {
        s.trial_value = clamp_to_limits(s.trial_value - 0.5 * s.stage_points[3]);
        return;
    }
    bool any_saturated = saturated(s.negative_value) || saturated(s.positive_value);
    for (int i = 1; i <= 2; ++i) any_saturated = any_saturated || saturated(s.stage_values[i]);
    if (any_saturated) {
        s.trial_value = 0.5 * (s.stage_points[1] + s.stage_points[2]);
        return;
    }
    if (s.negative_value != 0.0 && s.positive_value != 0.0 && count_end_set_differences() > 0) {
        s.trial_value = 0.5 * (s.negative_point + s.positive_point);
        return;
    }
    if (s.negative_value < 0.0 && 0.0 < s.positive_value) {
        s.trial_value = s.negative_point + (s.positive_point - s.negative_point) * s.negative_value /
                                               (s.negative_value - s.positive_value);
        return;
    }
    const double a = s.stage_points[1], b = s.stage_points[2];
    const double x = a + (b - a) * f1 / (f1 - f2);
    // At most one step beyond the two points, on the side the search moves to.
    const double step = std::fabs(s.step);
    const double lo = std::min(a, b) - step;
    const double hi = std::max(a, b) + step;
    s.trial_value = clamp_to_limits(std::min(std::max(x, lo), hi));
}

bool converged_now(bool flagged)
{
    const TargetSearchState& s = state();
    const CalculationControl& c = calculation_control;
    const double fn = s.negative_value;
    const double fp = s.positive_value;
    const double xp = s.positive_point;
    if (fn == 0.0 || fp == 0.0 || fn == kFailed) return false;
    const double d = std::fabs(s.negative_point - xp);
    if (d < 1e-10) return true;
    const TargetVariable v = c.target_variable;
    // A given volume: where the volume jumps at one pressure (the gas beside condensed phases at
    // their own pressure) the final state mixes the amounts of the two ends, which must then lie
    // at one pressure; elsewhere the volume itself has been met, by both ends or closely by one.
    // Condensed phases alone meet a volume over a range of pressures, where the volume stays
    // within its last digits of the given one and no bracket around it narrows.
    if (c.input_mode.searching()) {
        const double met = kGivenVolumeMetShare * std::fabs(c.target_value);
        return (fn > -1e-10 && fp < 1e-10 && fp != kFailed) || std::fabs(fn) <= met || (fp != kFailed && std::fabs(fp) <= met);
    }
    if (c.target.is(TargetKind::formation) && c.target_value > 0.0) return std::fabs(xp) * 1e-8 > d;
    if (is_state_variable(v) && !flagged) return (fn > -1e-10 && fp < 1e-10 && fp != kFailed) || std::fabs(xp) * 1e-6 > d;
    if (v == TargetVariable::amounts) {
        return (fn > -1e-9 && fp < 1e-9 && fp != kFailed) || 1e-7 * std::fabs(xp) > d ||
               (!s.skip_loose_test && 5e-7 * std::fabs(xp) > d) ||
               (std::fabs(s.trial_value) < 1e-4 && std::fabs(xp) * 1e-5 > d);
    }
    return false;
}

// An amount map whose one end failed converges when the varied amounts agree.
bool amount_map_ends_agree()
{
    const TargetSearchState& s = state();
    const ConditionList& list = condition_list;
    for (int i = 1; i <= list.condition_count; ++i) {
        if (!gives_amount(list.kind[i]) || list.target_interval[i] == 0.0) continue;
        const double a = s.negative_state[i];
        const double b = s.positive_state[i];
        if (!(std::fabs(a - b) <= 5e-8 * std::max(std::fabs(a), std::fabs(b)))) return false;
    }
    return true;
}

void third_step(bool flagged)
{
    TargetSearchState& s = state();
    const CalculationControl& c = calculation_control;
    const double fn = s.negative_value;
    const double fp = s.positive_value;
    const bool one_end_unset = fn * fp == 0.0;
    const bool exhausted =
        one_end_unset &&
        !(s.search_upper > s.search_lower + std::max(0.1 * std::fabs(s.step), 0.001 * std::fabs(s.search_lower)));

    if (converged_now(flagged)) {
        set_code(kCalcDone);
        return;
    }
    const bool one_end_failed = (fn == kFailed) != (fp == kFailed);
    if (c.target_variable == TargetVariable::amounts && c.target.is(TargetKind::boundary_search) && one_end_failed) {
        if (amount_map_ends_agree()) {
            set_code(kCalcDone);
            return;
        }
        if (s.stage_values[3] == kFailed) --s.step_count;
    }

    set_code(kCalcNextTrial);
    if (exhausted || (one_end_unset && s.limit_count > 0)) {
        limit_trial();
        if (c.calculation_code.calls_again()) keep_points();
        return;
    }
    const TargetKind k = c.target.kind;
    const bool phase_aim = c.target.is_mapping() || k == TargetKind::precipitation || k == TargetKind::formation;
    const bool zero_target = phase_aim && c.target_value == 0.0;
    const int differences = fn != 0.0 && fp != 0.0 ? count_end_set_differences() : 0;
    if (!zero_target && fn != 0.0 && fn != kFailed && fp > 0.0 && (differences == 1 || differences == 2)) {
        s.trial_value = 0.5 * (s.negative_point + s.positive_point);
        keep_points();
        return;
    }

    const double pmin = std::min({s.stage_points[1], s.stage_points[2], s.stage_points[3]});
    const double pmax = std::max({s.stage_points[1], s.stage_points[2], s.stage_points[3]});
    int failed = 0;
    for (int i = 1; i <= 3; ++i) failed += genuine(s.stage_values[i]) ? 0 : 1;

    if (failed == 0) {
        double x = 0.0;
        bool use_bracket_rules = false;
        const double f3 = s.stage_values[3];
        if (s.flat_tolerance != 0.0 && !bracket_exists() && std::fabs(f3) < 1e-7) {
            // Towards the zero that the line through the other two points points to.
            const double slope = (s.stage_values[2] - s.stage_values[1]) / (s.stage_points[2] - s.stage_points[1]);
            double toward = std::isfinite(slope) && slope != 0.0 ? -f3 / slope : s.step;
            if (toward == 0.0) toward = s.step;
            x = s.stage_points[3] + std::copysign(s.flat_tolerance, toward);
            s.flat_tolerance = 0.0;
        } else if (extremum_located(pmin, pmax)) {
            limit_trial();
            if (c.calculation_code.calls_again()) keep_points();
            return;
        } else if (!parabola_estimate(pmin, pmax, x, use_bracket_rules)) {
            limit_trial();
            if (c.calculation_code.calls_again()) keep_points();
            return;
        }
        if (use_bracket_rules && bracket_exists() && genuine(s.negative_value) && genuine(s.positive_value)) {
            x = guard_in_bracket(x, s.stage_points[3]);
        }
        place_estimate(x, pmin, pmax);
    } else if (failed >= 2 && fn == kFailed && fp > 0.0 && fp != kSaturatedOther) {
        failed_beside_positive_end_trial(pmin, pmax);
    } else if (failed >= 2 || (fn == kFailed && fp == kFailed)) {
        failed_ends_trial(pmin, pmax);
    } else {
        one_failed_trial(pmin, pmax);
    }
    if (c.calculation_code.calls_again()) keep_points();
}

}  // namespace

bool bracket_jumps()
{
    const TargetSearchState& s = state();
    const double fn = s.negative_value;
    const double fp = s.positive_value;
    if (!genuine(fp) || fp == kSaturatedOther) return false;
    return fp > kActivityJump && (!genuine(fn) || fn < -kActivityJump);
}

void save_bracket_end(bool negative, double v) { save_end(negative, v); }

int count_end_set_differences()
{
    const TargetSearchState& s = state();
    int n = 0;
    const int last = std::min(system_counts.phase_count, kMaxPhases);
    for (int p = std::max(system_counts.first_phase, 1); p <= last; ++p) {
        if (s.stable_negative[p] != s.stable_positive[p]) ++n;
    }
    return n;
}

namespace {

// The end of a genuine bracket that a later-stage trial just moved (-1 negative, +1 positive), or 0.
void note_moved_end(int stage, double v)
{
    TargetSearchState& s = state();
    const bool bracketed =
        s.negative_value < 0.0 && genuine(s.negative_value) && s.positive_value > 0.0 && genuine(s.positive_value);
    const int side = v < 0.0 ? -1 : 1;
    const bool moved = genuine(v) && s.trial_value == (side < 0 ? s.negative_point : s.positive_point);
    s.moved_end = stage == 3 && bracketed && moved ? side : 0;
}

}  // namespace

void record_trial_in_bracket(int stage)
{
    TargetSearchState& s = state();
    if (stage == 1) {
        s.negative_value = 0.0;
        s.positive_value = 0.0;
        s.negative_point = 0.0;
        s.positive_point = 0.0;
        s.flat_tolerance = 0.01 * std::fabs(s.step);
        s.search_lower = s.lower_limit;
        s.search_upper = s.upper_limit;
        s.reverse_first_step = true;
        s.limit_count = 0;
        s.failure_count = 0;
        s.skip_loose_test = true;
        s.upper_tried = false;
        s.lower_tried = false;
        s.trial_count = 0;
        s.moved_end = 0;
    }
    if (stage == 3 && std::fabs(s.stage_values[3]) <= 1e-10 && s.negative_value * s.positive_value == 0.0) {
        const double a = std::fabs(s.stage_points[1]);
        const double b = std::fabs(s.stage_points[2]);
        const double t = std::fabs(s.trial_value);
        const bool same_sign = (s.stage_points[1] > 0.0) == (s.stage_points[2] > 0.0) &&
                               (s.stage_points[2] > 0.0) == (s.trial_value > 0.0);
        if (a != 0.0 && b != 0.0 && t != 0.0 && same_sign &&
            std::max({a, b, t}) / std::min({a, b, t}) - 1.0 <= 1e-10) {
            const double m = std::fabs(s.stage_values[3]);
            s.stage_values[3] = s.stage_values[1] < 0.0 ? m : -m;
        }
    }
    double v = s.stage_values[stage];
    if (v == 0.0) {
        v = 1e-14;
        s.stage_values[stage] = v;
    }
    if (v < 0.0) {
        const bool genuine_negative_end = s.negative_value < 0.0 && s.negative_value != kFailed;
        const bool allowed = !(v == kFailed && genuine_negative_end);
        if (allowed && (stage == 3 || v >= s.negative_value || s.negative_value == 0.0)) save_end(true, v);
    }
    const bool positive_open = s.positive_value <= 0.0;
    if ((stage != 2 || v <= s.positive_value || positive_open) && (v >= 0.0 || (v == kFailed && positive_open))) {
        save_end(false, v);
    }
    note_moved_end(stage, v);
}

void step_target_variable(int& stage)
{
    TargetSearchState& s = state();
    CalculationControl& c = calculation_control;
    const bool flagged = s.tight_bracket;
    s.tight_bracket = false;
    if (s.step_count >= kMaxSteps || s.trial_count >= kMaxTrials) {
        set_code(kCalcTooManySteps);
        return;
    }
    ++s.step_count;
    ++s.trial_count;
    s.stage_points[stage] = clamp_to_limits(s.trial_value);

    if (stage == 1) {
        s.reverse_first_step = c.target.is(TargetKind::precipitation) && s.stage_values[1] < 0.0;
        const double old = s.stage_points[1];
        const double next = clamp_to_limits(s.reverse_first_step ? old - s.step : old + s.step);
        s.trial_value = next;
        s.stage_points[3] = s.reverse_first_step ? old - next : next - old;
        stage = 2;
        set_code(kCalcEarlyTrial);
        return;
    }
    if (stage == 2) {
        second_step(stage);
        return;
    }
    third_step(flagged);
}

}  // namespace qv
