// Target search within the target limits: trial equilibria driven by the bracketing step. The
// trials bracket the target between two ends, the final state is checked against the ends, and
// full equilibria scan the range where a boundary search fails. The trials pass the lowest-state
// search with the phases they hold out by design left out (`lowest_state_test_applies`); a
// formation target of a mixture phase is compared with a full equilibrium at its value, which may
// lie no lower. A relative activity above 1 of a pure condensed constituent, of one in an ideal
// mixture or of one in a binary polynomial mixture convex over the trials' temperatures ends
// after the first trial, as does one of an ionic liquid's end member bounded below the target
// over them; a search without a bracket leaves an extremum on one side of
// zero for the limits once three trials hold it within the spent-range width (`bracketing_step`).
#include "solver/target_search_in_limits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/phase_status.hpp"
#include "messages/message_buffer.hpp"
#include "models/model_records.hpp"
#include "models/order_disorder.hpp"
#include "properties/fluid_eos.hpp"
#include "properties/partial_properties.hpp"
#include "properties/pressure_concavity.hpp"
#include "properties/water_coefficients.hpp"
#include "properties/water_properties.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/conditions.hpp"
#include "setup/unit_settings.hpp"
#include "solver/apply_trial_value.hpp"
#include "solver/assemblage/is_disordered_order_phase.hpp"
#include "solver/binary_mixture_convexity.hpp"
#include "solver/bracketing_step.hpp"
#include "solver/calculate_equilibrium.hpp"
#include "solver/results/absent_quadruplet_starts.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/results/phase_composition_results.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/reset_phase_factors.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/system_totals.hpp"
#include "solver/shared/target_search_state.hpp"
#include "solver/solve_equilibrium.hpp"
#include "solver/solver_snapshot.hpp"

namespace qv {

namespace {

constexpr double kFailed = kFailedTrialValue;
// A final property may miss the target by this share of it beyond what the ends missed, and by
// this many times what they missed.
constexpr double kMissTolerance = 1e-6;
constexpr double kMissFactor = 10.0;
// A fresh equilibrium at an end of the bracket keeps its sign when it lies on that end's side, or
// beyond it by no more than this share of the value recorded (the noise of a converged solve).
constexpr double kEndSignSlack = 1e-3;
// Distance below activity 1 (ln activity for a pure phase) of a phase held by interpolated amounts.
constexpr double kMixedActivity = 1e-5;

int pure_constituent(int p) { return phase_table.pure_phase_constituent[p]; }

double property_of(int q, int j)
{
    const PartialProperties& pp = partial_properties;
    switch (q) {
    case kPropertyCp: return pp.cp[j];
    case kPropertyH: return pp.enthalpy[j];
    case kPropertyS: return pp.entropy[j];
    case kPropertyG: return pp.gibbs_energy[j];
    default: return pp.volume[j];
    }
}

// Amount of phase p times RT times its molar property q: the constituents' partial properties
// weighted by their amounts.
double phase_property(int p, int q)
{
    const ReportedResults& r = reported_results;
    const double rt = evaluation_state.gas_constant * calculation_control.temperature;
    double sum = 0.0;
    if (is_pure_phase(p)) {
        const int j = pure_constituent(p);
        return r.species_amount[j] > 0.0 ? r.species_amount[j] * property_of(q, j) * rt : 0.0;
    }
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        if (r.species_amount[j] > 0.0) sum += r.species_amount[j] * property_of(q, j);
    }
    return sum * rt;
}

// The constituent of a phase that the minimiser may pin: a pure phase's own, a mixture phase's
// only active one.
int phase_constituent(int p)
{
    return is_pure_phase(p) ? pure_constituent(p) : phase_status.species_of_phase[p];
}

// A miscibility-gap copy is examined only as the first of its copies (or beside the target).
bool examined_for_precipitation(int p)
{
    using namespace solver;
    if (!has_copies(p)) return true;
    const int first = linked_phase_1(p);
    const int second = linked_phase_2(p);
    const bool before_first = !(p > first) || first == calculation_control.target_index;
    const bool before_second = !(second > first) || !(p > second);
    return before_first && before_second;
}

// Precipitation from the target phase: the largest ln activity of the phases that may form.
double precipitation_value()
{
    TargetSearchState& s = target_search_state;
    const int target = calculation_control.target_index;
    double f = kFailed;
    s.target_phase = 0;
    for (int p = system_counts.first_phase; p <= system_counts.phase_count; ++p) {
        if (p == target || !examined_for_precipitation(p)) continue;
        const double v = s.phase_value[p];
        if (v == kFailed) continue;
        if (is_pinned_constituent(phase_constituent(p)) && std::fabs(v) < 1e-10) continue;
        if (v > f) offer_phase_candidate(PhaseOffer::taking_part, p, s.target_phase, f);
    }
    if (f != kFailed && s.target_phase > 0) s.stable_now[s.target_phase] = true;
    return f;
}

// A present miscibility-gap copy of p whose constituent fractions agree with p's within 1e-4;
// 0 when there is none.
int present_copy_at_same_composition(int p)
{
    using namespace solver;
    const ReportedResults& r = reported_results;
    for (int e = 1; e <= copy_count(p); ++e) {
        const int c = copy_entry(p, e);
        if (c == p || c <= 0 || !(r.phase_amount[c] > 0.0)) continue;
        bool same = true;
        const int offset = phase_table.first_constituent[c] - phase_table.first_constituent[p];
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p] && same; ++j) {
            same = std::fabs(r.mole_fraction[j] - r.mole_fraction[j + offset]) <= 1e-4;
        }
        if (same) return c;
    }
    return 0;
}

// Outside the gap a later copy kept as the target sits on the composition of the copy that carries
// the system: it is that same phase, not a second one, so it has not formed.
bool later_copy_on_its_first(int p)
{
    using namespace solver;
    if (!has_copies(p)) return false;
    bool later = false;
    for (int e = 1; e <= copy_count(p); ++e) later = later || (copy_entry(p, e) > 0 && copy_entry(p, e) < p);
    return later && present_copy_at_same_composition(p) > 0;
}

// Below this ln activity the target phase measured beside its ordered partner is not formed by it.
constexpr double kPartnerFormedLnActivity = -1e-6;

// A formation target whose order/disorder partner is stable and alike: the target is there. The
// likeness compares the target's own fractions with the partner's averaged ones, and a partner
// alone in the system averages to the incoming composition, where the target's start fractions
// sit too: only a partner that is disordered brings the target to activity 1, so a target
// measured below it is not formed by the likeness.
bool formed_as_partner(int p)
{
    using namespace solver;
    if (!has_partner(p)) return false;
    const double measured = target_search_state.phase_value[p];
    if (measured != kFailed && measured < kPartnerFormedLnActivity) return false;
    for (int q = system_counts.first_phase; q <= system_counts.mixture_phase_count; ++q) {
        if (partner_phase(q) != p || !(reported_results.phase_amount[q] > 0.0)) continue;
        compare_ordered_disordered(q, p, 1e-8);
        if (shared_flag()) return true;
    }
    return false;
}

double formation_value()
{
    TargetSearchState& s = target_search_state;
    const CalculationControl& c = calculation_control;
    const ReportedResults& r = reported_results;
    const int p = c.target_index;
    if (c.target_value == 0.0) {
        if (formed_as_partner(p)) {
            s.stable_now[p] = true;
            return kFailed;
        }
        if (later_copy_on_its_first(p)) return kFailed;
        const double v = s.phase_value[p];
        if (v != kFailed) s.stable_now[p] = true;
        // Held out at the pressure of a plain given-volume state that holds the phase, the phase
        // can stand at activity 1 to the last digits (the other phases on an invariant at that
        // pressure): its sign there is rounding. The plain state has formed it.
        if (v != kFailed && v <= 0.0 && s.plain_target_share > 0.0) return s.plain_target_share;
        return v;
    }
    if (s.phase_value[p] == kFailed) return kFailed;
    if (is_pure_phase(p)) {
        const int j = pure_constituent(p);
        return r.species_amount[j] - c.target_value / unit_settings.amount_factors[j];
    }
    // The target is in the caller's amount unit: one mole of the phase at its present
    // composition weighs the fraction-weighted amount factors of its constituents.
    double per_mole = 0.0;
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        if (r.mole_fraction[j] > 0.0) per_mole += r.mole_fraction[j] * unit_settings.amount_factors[j];
    }
    return r.phase_amount[p] - c.target_value / (per_mole > 0.0 ? per_mole : 1.0);
}

// ln of constituent j's mole fraction in its phase over the target; in a phase with
// miscibility-gap copies, the copy whose value lies nearest the target counts.
double mole_fraction_value(int j)
{
    const CalculationControl& c = calculation_control;
    const ReportedResults& r = reported_results;
    auto value_of = [&](int k) {
        if (r.ln_activity[k] == -kLnHuge || !(r.activity[k] > 0.0) || !(r.mole_fraction[k] > 0.0)) return kFailed;
        return std::log(r.mole_fraction[k]) - std::log(c.target_value);
    };
    double best = value_of(j);
    const int p = phase_group_data.constituent_phase[j];
    if (p < 1 || p > system_counts.mixture_phase_count) return best;
    const int offset = j - phase_table.first_constituent[p];
    for (int e = 1; e <= solver::copy_count(p); ++e) {
        const int copy = solver::copy_entry(p, e);
        if (copy < 1 || copy == p) continue;
        const double v = value_of(phase_table.first_constituent[copy] + offset);
        if (v != kFailed && (best == kFailed || std::fabs(v) < std::fabs(best))) best = v;
    }
    return best;
}

double constituent_value()
{
    const CalculationControl& c = calculation_control;
    const ReportedResults& r = reported_results;
    if (c.target.is(TargetKind::component_fraction)) {
        const int p = c.target_index;
        const int k = name_work_buffer.target_component;
        double component = 0.0;
        double total = 0.0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            if (!(r.species_amount[j] > 0.0)) continue;
            for (int m = 1; m <= system_counts.component_count; ++m) {
                const double a = r.species_amount[j] * derived_composition_data.model_composition(j, m);
                total += a;
                if (m == k) component += a;
            }
        }
        if (!(component > 0.0) || !(total > 0.0)) return kFailed;
        return std::log(component / total) - std::log(c.target_value);
    }
    const int j = c.target_index;
    if (c.target.is(TargetKind::mole_fraction)) return mole_fraction_value(j);
    if (r.ln_activity[j] == -kLnHuge || !(r.activity[j] > 0.0)) return kFailed;
    // A gas constituent's target is its fugacity in bar, as AC reports it.
    const double ln_pressure =
        activity_relative_to_pressure(default_model_records(), j) && c.pressure > 0.0 ? std::log(c.pressure) : 0.0;
    return std::log(r.activity[j]) + ln_pressure - std::log(c.target_value);
}

// Whether a trial's target value needs the properties of the result step (a property, a
// volume); the phases, amounts, fractions and activities of a trial come without them. The
// state the search ends on gets the whole result step all the same.
bool needs_properties()
{
    const CalculationControl& c = calculation_control;
    if (c.input_mode.searching()) return true;
    return !(c.target.is(TargetKind::precipitation) || c.target.is(TargetKind::formation) || c.target.is_constituent_target());
}

// The target function F of the latest equilibrium.
double target_value_of_trial()
{
    const CalculationControl& c = calculation_control;
    const Target& t = c.target;
    if (c.input_mode.searching()) return c.total_volume - c.target_value;
    if (t.is(TargetKind::system_property)) {
        const double property = system_totals.equilibrium[t.property];
        if (c.input_mode.is(InputSource::stream_amounts)) return property - (system_totals.incoming[t.property] + c.target_value);
        return property - c.target_value;
    }
    if (t.is(TargetKind::precipitation)) return precipitation_value();
    if (t.is(TargetKind::formation)) return formation_value();
    if (t.is_constituent_target()) return constituent_value();
    if (t.is(TargetKind::phase_property)) return phase_property(t.phase, t.property) - c.target_value;
    return kFailed;
}

struct SearchRange {
    double lower = 0.0;
    double upper = 0.0;
    double step = 0.0;
    CalculationCode code;  // kCalcBelowLowest or kCalcAboveHighest when an amount search has no permitted parameter
};

SearchRange search_range(TargetVariable variable)
{
    const auto& limit = target_limits.limit;
    SearchRange r;
    switch (variable) {
    case TargetVariable::pressure:
    case TargetVariable::volume: {
        const int first = variable == TargetVariable::pressure ? 1 : 3;
        r.lower = std::log(limit[first]);
        r.upper = std::log(limit[first + 1]);
        r.step = std::min((r.upper - r.lower) / 4.0, 0.25);
        return r;
    }
    case TargetVariable::temperature:
        r.lower = limit[5];
        r.upper = limit[6];
        r.step = std::min((r.upper - r.lower) / 4.0, 50.0);
        return r;
    default: break;
    }
    double lo = 1e-9;
    double hi = 1.0;
    const ConditionList& list = condition_list;
    for (int i = 1; i <= list.condition_count; ++i) {
        const double span = list.target_interval[i];
        if (!gives_amount(list.kind[i]) || span == 0.0) continue;
        // The parameter at which this amount would become 0.
        const double zero_at = -list.start_value[i] / span;
        if (span > 0.0) {
            if (zero_at >= hi) {
                r.code = kCalcAboveHighest;
                return r;
            }
            lo = std::max(lo, zero_at);
        } else {
            if (zero_at <= lo) {
                r.code = kCalcBelowLowest;
                return r;
            }
            hi = std::min(hi, zero_at);
        }
    }
    r.upper = std::log(hi * 0.999999999);
    r.lower = std::log(lo * 1.000000001);
    r.step = std::min((r.upper - r.lower) / 4.0, 0.05);
    return r;
}

double current_search_value(TargetVariable variable)
{
    const CalculationControl& c = calculation_control;
    switch (variable) {
    case TargetVariable::pressure: return c.pressure > 0.0 ? std::log(c.pressure) : -1e300;
    case TargetVariable::volume: return c.volume > 0.0 ? std::log(c.volume) : -1e300;
    case TargetVariable::temperature: return c.temperature;
    default: return c.target_parameter > 0.0 ? std::log(c.target_parameter) : -1e300;
    }
}

// The weight of the positive end at the final trial: linear in F, or in the activity for the
// logarithmic target functions of phase targets.
double bracket_weight()
{
    const TargetSearchState& s = target_search_state;
    const double fn = s.negative_value;
    const double fp = s.positive_value;
    const TargetKind k = calculation_control.target.kind;
    // The pressure search of a given volume targets the volume itself, inside a map too: a weight
    // in the activity would leave the gas that fills the volume at nothing.
    const bool volume_target = calculation_control.input_mode.searching();
    double t = 0.5;
    // Where a phase forms by an ordering that fades away, its activity creeps up to 1 and stays
    // there: both ends can meet formation at activity 1 to 1e-10 across a wide bracket, and the
    // weight of F, all rounding, would land deep inside the range that holds the phase. It
    // forms at the negative end, at activity 1 and not yet there.
    const double d = std::fabs(s.positive_point - s.negative_point);
    const bool formed_across_wide_bracket = k == TargetKind::formation && calculation_control.target_value == 0.0 &&
                                            fn > -1e-10 && fp < 1e-10 && d >= std::fabs(s.positive_point) * 1e-6;
    if (formed_across_wide_bracket) {
        t = 0.0;
    } else if (fn == kFailed || std::fabs(fp) == 1e6) {
        t = fn == kFailed ? 1.0 : 0.0;
    } else if ((k == TargetKind::map_end_points || k == TargetKind::boundary_search || k == TargetKind::precipitation) &&
               !volume_target) {
        if (fn < -kLnHuge) {
            t = 1.0;
        } else if (fp > kLnHuge) {
            t = 0.0;
        } else {
            t = (std::exp(fn) - 1.0) / (std::exp(fn) - std::exp(fp));
        }
    } else {
        t = fn / (fn - fp);
    }
    return t >= 0.0 && t <= 1.0 ? t : 0.5;
}

// Mixture phases without amount in the final state take the composition and phase activity
// interpolated between the bracket ends. Solved afresh at the final value, a miscibility-gap copy
// that is just about to separate can fall back onto the composition of the present copy; the
// ends hold the composition that precipitates.
void place_absent_mixture_phases(double t)
{
    const TargetSearchState& s = target_search_state;
    EquilibriumResults& r = equilibrium_results;
    const int last = std::min(system_counts.mixture_phase_count, kMaxPhases);
    for (int p = std::max(system_counts.first_phase, 1); p <= last; ++p) {
        if (r.phase_amount[p] != 0.0) continue;
        const int first = phase_table.first_constituent[p];
        const int last_j = phase_table.last_constituent[p];
        double sum = 0.0;
        for (int j = first; j <= last_j; ++j) {
            if (s.negative_trial_amount[j] > 0.0 || s.positive_trial_amount[j] > 0.0) {
                sum += (1.0 - t) * s.negative_trial_amount[j] + t * s.positive_trial_amount[j];
            }
        }
        if (!(sum > 0.0)) continue;
        for (int j = first; j <= last_j; ++j) {
            const bool kept = s.negative_trial_amount[j] > 0.0 || s.positive_trial_amount[j] > 0.0;
            r.mole_fraction[j] =
                kept ? ((1.0 - t) * s.negative_trial_amount[j] + t * s.positive_trial_amount[j]) / sum : 0.0;
        }
        const double a = (1.0 - t) * s.negative_phase_activity[p] + t * s.positive_phase_activity[p];
        r.phase_activity[p] = std::fabs(a - 1.0) <= 1e-14 ? 1.0 : a;
    }
}

// Whether the bracket's end values are properties of the system (the target function of a
// property target): continuous through the final value wherever the phases stay.
bool property_target()
{
    const CalculationControl& c = calculation_control;
    if (c.input_mode.searching()) return true;
    return c.target.is_property();
}

bool trial_lacks_finite_formation_value(double v);
double plain_formation_measure(double v);

// The target function F of a trial's equilibrium, after the part of the result step it needs. A
// trial of a given volume's pressure search reads the volume alone; one whose volume misses the
// given one by no more than `final_within` may end the search and gets the whole step.
double evaluate_trial(double final_within = -1.0)
{
    keep_absent_quadruplet_starts();
    CalculationControl& c = calculation_control;
    if (c.input_mode.searching() && target_search_state.set_only_trials) {
        compute_trial_results();
        c.total_volume = compute_trial_volume();
    } else if (c.input_mode.searching()) {
        c.total_volume = compute_search_trial_volume();
        if (std::fabs(c.total_volume - c.target_value) <= final_within) {
            compute_equilibrium_results();
        } else {
            compute_trial_results();
        }
    } else if (needs_properties()) {
        compute_equilibrium_results();
    } else {
        compute_trial_results();
    }
    reset_phase_factors();
    record_stable_phases();
    const double v = target_value_of_trial();
    // Held out beside a face whose potentials run off without bound, the phase is measured by the
    // plain state.
    return trial_lacks_finite_formation_value(v) ? plain_formation_measure(v) : v;
}

// Whether a fresh equilibrium at each end of the bracket gives the target function the sign that
// end recorded. An end of a continued trial may have held phases gone at its value, and a
// mixture of it is then no state at all.
bool ends_keep_their_signs()
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    const double negative_point = s.negative_point;
    const double positive_point = s.positive_point;
    const double scale = kMissTolerance * std::max(std::fabs(c.target_value), 1.0);
    for (const bool negative : {true, false}) {
        s.trial_value = negative ? negative_point : positive_point;
        apply_trial_value();
        solve_equilibrium(kStartFresh);
        if (c.calculation_code.failed()) return false;
        const double f = evaluate_trial();
        const double recorded = negative ? s.negative_value : s.positive_value;
        const double slack = kEndSignSlack * std::fabs(recorded) + scale;
        if (negative ? f > slack : (f == kFailed || f < -slack)) return false;
    }
    return true;
}

// Whether the target phase's activity jumps across 1 between the ends of the converged bracket (a
// model that changes branch there): no value of the variable forms the phase at activity 1.
bool formation_jumps()
{
    const CalculationControl& c = calculation_control;
    return c.target.is(TargetKind::formation) && c.target_value == 0.0 && bracket_jumps();
}

// Whether no phase that the interpolated amounts hold stands below activity 1 in the equilibrium
// at the final value: an end that a continued trial held with a phase gone at that value gives a
// mixture that is no equilibrium. (A phase that equilibrium did not evaluate reports 0.)
bool mixed_state_holds()
{
    const ReportedResults& r = reported_results;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        const double a = r.phase_activity[p];
        if (r.phase_amount[p] > 0.0 && a > 0.0 && a < 1.0 - kMixedActivity) return false;
    }
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        const double l = r.ln_activity[j];
        if (r.species_amount[j] > 0.0 && l > -kLnHuge && l < -kMixedActivity) return false;
    }
    return true;
}

// Whether phase p in `a` and phase q in `b` (copies, one constituent layout) hold the same
// fractions within 1e-3; false when either is absent.
bool same_end_composition(const OneBased<double, kMaxSlots>& a, int p, const OneBased<double, kMaxSlots>& b, int q)
{
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_constituent[p];
    const int offset = phase_table.first_constituent[q] - first;
    double na = 0.0;
    double nb = 0.0;
    for (int j = first; j <= last; ++j) {
        na += a[j];
        nb += b[j + offset];
    }
    if (!(na > 0.0) || !(nb > 0.0)) return false;
    for (int j = first; j <= last; ++j) {
        if (!(std::fabs(a[j] / na - b[j + offset] / nb) <= 1e-3)) return false;
    }
    return true;
}

// The copies of a miscibility gap are ordered by amount at each end, so that one liquid can be
// copy p at one end and copy c at the other: interpolated slot by slot, the two liquids would be
// mixed within one phase. The positive end's copies are exchanged where that pairs each with the
// negative end's liquid of its composition.
void pair_copies_of_the_ends()
{
    using namespace solver;
    TargetSearchState& s = target_search_state;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        for (int e = 1; e <= copy_count(p); ++e) {
            const int c = copy_entry(p, e);
            if (c <= p) continue;
            const bool kept = same_end_composition(s.negative_amount, p, s.positive_amount, p) ||
                              same_end_composition(s.negative_amount, c, s.positive_amount, c);
            const bool crossed = same_end_composition(s.negative_amount, p, s.positive_amount, c) ||
                                 same_end_composition(s.negative_amount, c, s.positive_amount, p);
            if (kept || !crossed) continue;
            const int offset = phase_table.first_constituent[c] - phase_table.first_constituent[p];
            for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                std::swap(s.positive_amount[j], s.positive_amount[j + offset]);
            }
        }
    }
}

// How far the volume of the mixed state between two ends at one pressure may lie from the mixture
// of their volumes, as a share of the given volume. Ends that coexist give it within 1e-10, or
// within 3e-6 where the volume barely moves with the pressure (an aqueous phase at 4e-6 dm3);
// across a jump of the aqueous phase's volume the mixed amounts hold no state of that volume, and
// it is off by 3.5e-5 close to the jump's upper side and by a tenth and more further in.
constexpr double kCoexistingVolumeShare = 1e-5;

// A share of the incoming amounts that a trial of a given volume's pressure search may miss.
constexpr double kVolumeTrialMassShare = 1e-6;

// A formation target at activity 1: its phase is measured held out of the state.
bool holds_target_phase_out()
{
    const CalculationControl& c = calculation_control;
    return c.target.is(TargetKind::formation) && c.target_value == 0.0;
}

// Sets the target and the search's state aside while a calculation runs without the target (the
// plain equilibrium at the value applied); puts them back as they were.
class TargetSetAside {
public:
    enum Variable : bool { kKeepVariable = false, kClearVariable = true };

    explicit TargetSetAside(Variable variable)
        : target_(calculation_control.target), index_(calculation_control.target_index), value_(calculation_control.target_value),
          variable_(calculation_control.target_variable), search_(target_search_state)
    {
        CalculationControl& c = calculation_control;
        c.target = {};
        c.target_index = 0;
        if (variable == kClearVariable) c.target_variable = TargetVariable::none;
    }
    ~TargetSetAside()
    {
        CalculationControl& c = calculation_control;
        c.target = target_;
        c.target_index = index_;
        c.target_value = value_;
        c.target_variable = variable_;
        target_search_state = search_;
    }
    TargetSetAside(const TargetSetAside&) = delete;
    TargetSetAside& operator=(const TargetSetAside&) = delete;

private:
    Target target_;
    int index_;
    double value_;
    TargetVariable variable_;
    TargetSearchState search_;
};

// The amount results `r` hold of phase p: its constituent's for a pure phase.
template <class Results> double target_phase_amount(const Results& r, int p)
{
    return is_pure_phase(p) ? r.species_amount[pure_constituent(p)] : r.phase_amount[p];
}

// A positive amount as a share of all the species' amounts in results `r`.
template <class Results> double share_of_system(const Results& r, double amount)
{
    double total = 0.0;
    for (int j = 1; j <= system_counts.species_count; ++j) total += std::max(r.species_amount[j], 0.0);
    return total > 0.0 ? amount / total : amount;
}

// The share of the system's amount that the latest equilibrium holds of the target phase and,
// for a mixture phase, of its miscibility-gap copies (held out with it); 0 where none is present.
double plain_target_share()
{
    using namespace solver;
    const EquilibriumResults& r = equilibrium_results;
    const int p = calculation_control.target_index;
    double held = 0.0;
    if (is_pure_phase(p)) {
        held = std::max(target_phase_amount(r, p), 0.0);
    } else {
        for (int e = 0; e <= copy_count(p); ++e) {
            const int q = e == 0 ? p : copy_entry(p, e);
            if (q > 0 && r.phase_amount[q] > 0.0) held += r.phase_amount[q];
        }
    }
    return held > 0.0 ? share_of_system(r, held) : 0.0;
}

// A formation trial in temperature or pressure held out on a face takes its potentials from a
// neighbour beside it. Along a direction of the face that only traces fix (a salt melt on its own
// composition, from which the gas would take a trace of chlorine and leave the sodium as a trace
// of metal) they lie where the neighbour's distance put them: the gas measured there stayed below
// activity 1 up to 1135 K, while it runs off without bound as the distance shrinks from the
// melting at 1100 K on. Whether trial value v (below 1, or not measured) is such a measure, which
// the plain state at the value decides.
bool trial_lacks_finite_formation_value(double v)
{
    const CalculationControl& c = calculation_control;
    const bool state_variable = c.target_variable == TargetVariable::temperature || c.target_variable == TargetVariable::pressure;
    return holds_target_phase_out() && state_variable && !c.input_mode.searching() && !(c.volume > 0.0) &&
           !c.calculation_code.failed() && assemblage_state.potentials_from_neighbour &&
           (v == kFailed || (v < 0.0 && v > -kLnHuge));
}

// The plain equilibrium at the value applied, fresh, with nothing held out; the search's state and
// target untouched.
void solve_plain_at_value()
{
    const TargetSetAside aside(TargetSetAside::kClearVariable);
    fluid_eos_work.unsolved_iterations = 0;
    solve_equilibrium(kStartFresh);
}

// The plain given-volume equilibrium at the trial's value: the minimiser's state at the
// pressure it followed, then the pressure that fills the volume searched without the target.
void solve_plain_given_volume(StartMode mode)
{
    CalculationControl& c = calculation_control;
    solve_equilibrium(mode);
    // A target phase that cannot form is so at every pressure.
    if (c.calculation_code == kCalcTargetCannotForm) return;
    const double p = take_trial_volume();
    const TargetSetAside aside(TargetSetAside::kKeepVariable);
    if (!fill_given_volume(p) && !c.calculation_code.failed()) c.calculation_code = kCalcVolumeFailed;
}

// Each trial is an equilibrium at the trial's pressure. Solved with the settings of the pressure
// search, a system on the water model can end where that model has no liquid on amounts that miss
// the incoming ones, with volumes of 1e58 dm3 and more: no equilibrium at all; a gas of one
// compound's composition beside a solid that takes none of it (CO2 beside graphite) fails at every
// pressure, as no plain calculation on a face does. Such a fresh trial is solved again as a plain
// equilibrium at its pressure, and fails if that misses the amounts too. The count of unsolved
// fluid iterations starts again with each trial: one left unsolved at a pressure the search only
// passed (where the dense root of a fluid ends) says nothing of the state the call reports.
// A trial of a target at a given volume is the plain given-volume equilibrium at its value:
// the state the minimiser reaches, following the pressure, is tested for a lower one at that
// pressure, and where the state then misses the volume (or failed, or holds no gas) the pressure
// that fills it is searched. Without that the trials met the target on states 5e-6 RT above the
// plain one, a degree and more off, or failed where the plain calculation holds (INFO 702). The
// pressure search runs as the plain calculation's, without the target, and leaves this search's
// own state as it was. A formation target at activity 1 measures its phase held out: that state
// is solved again at the pressure found, continued from the plain state. Where the phase is
// absent from the plain state the two are one, so the phase's value changes sign where the plain
// calculation forms it; the minimiser following the pressure with the phase held out failed there
// (INFO 706, 711). So does a formation target searched in an amount: its search ended with 711 on
// 26 of 30 random formations beside the magnetic liquid's gas that the plain calculations show.
// A precipitation target keeps that path: its trials hold every other phase out, which the plain
// pressure search would let in.
void solve_given_volume_trial(StartMode mode)
{
    CalculationControl& c = calculation_control;
    solve_plain_given_volume(mode);
    if (c.calculation_code.failed() || !holds_target_phase_out()) return;
    // Searched in an amount, the plain state past the formation point can hold the other phases on
    // an invariant whose pressure the held-out state keeps (a melt beside a gas and two solids).
    if (c.target_variable == TargetVariable::amounts) target_search_state.plain_target_share = plain_target_share();
    const double volume = c.volume;
    c.volume = 0.0;
    solve_equilibrium(kStartContinue);
    c.volume = volume;
    if (!c.calculation_code.failed()) form_trial_volume();
}

// A precipitation target at a given volume from a condensed phase: its trials hold that phase
// alone, which the minimiser leaves at the last pressure whatever its volume (a melt without
// volume data reported INFO 0 at 1 bar and 0 dm3). The trial is that phase at the pressure where
// it fills the given volume; where it fills it at no pressure within the limits, no such state
// exists (INFO 706).
bool condensed_precipitation_at_volume()
{
    const CalculationControl& c = calculation_control;
    constexpr int kGasPhase = 1;
    return c.volume > 0.0 && !c.input_mode.searching() && c.target.is(TargetKind::precipitation) && c.target_index != kGasPhase;
}

// Bisection steps in ln P; the limits span 131 in ln P by default, and 60 halvings leave 1e-16.
constexpr int kHeldOutVolumeSteps = 200;
// Share of the given volume to which the phase fills it. The pressure that fills a volume within
// the given-volume tolerance alone is loose where the phase is stiff (0.5 bar in 5e4 for the
// compressible melt's 2e-6 per bar), and the pressure moves the phase's energy: a search in the
// volume then met its target only to 1e-5 in the activity. Where rounding of the volume keeps it
// from this share, the given-volume tolerance is met when the bisection closes on one pressure.
constexpr double kHeldOutVolumeShare = 1e-13;

// The target phase alone at ln P = u, continued from the previous trial where it can be: its
// volume less the given one, or NaN when the solve fails.
double held_out_volume_miss(double u, double volume, StartMode mode)
{
    CalculationControl& c = calculation_control;
    c.pressure = std::exp(u);
    solve_equilibrium(mode);
    if (c.calculation_code.failed() && mode == kStartContinue) solve_equilibrium(kStartFresh);
    if (c.calculation_code.failed()) return std::nan("");
    form_trial_volume();
    return c.total_volume - volume;
}

void solve_held_out_volume_trial(StartMode mode)
{
    CalculationControl& c = calculation_control;
    TargetSearchState& s = target_search_state;
    const double volume = c.volume;
    c.volume = 0.0;
    s.volume_beyond_reach = VolumeReach::within;
    const auto done = [&](CalculationCode code) {
        c.volume = volume;
        if (code.failed()) c.calculation_code = code;
    };
    if (c.potential_condition_count != 0) return done(kCalcVolumeFailed);
    const SearchRange range = search_range(TargetVariable::pressure);
    double low = range.lower;
    double high = range.upper;
    const double tolerance = kGivenVolumeTolerance * volume;
    const double f_low = held_out_volume_miss(low, volume, mode);
    if (std::isnan(f_low)) return done(c.calculation_code);
    if (std::fabs(f_low) <= tolerance) return done(kCalcDone);
    // Taken as it is: a given volume of 1e50 dm3 less the miss leaves nothing of it.
    const double v_low = c.total_volume;
    const double f_high = held_out_volume_miss(high, volume, kStartContinue);
    if (std::isnan(f_high)) return done(c.calculation_code);
    if (std::fabs(f_high) <= tolerance) return done(kCalcDone);
    const double v_high = c.total_volume;
    // The phase's volume at the two pressure limits on one side of the given one: none between.
    if ((f_low < 0.0) == (f_high < 0.0)) {
        s.volume_beyond_reach = f_low < 0.0 ? VolumeReach::above : VolumeReach::below;
        s.reachable_volume = f_low < 0.0 ? std::max(v_low, v_high) : std::min(v_low, v_high);
        return done(kCalcVolumeFailed);
    }
    const bool low_short = f_low < 0.0;
    for (int step = 0; step < kHeldOutVolumeSteps; ++step) {
        const double u = 0.5 * (low + high);
        const double f = held_out_volume_miss(u, volume, kStartContinue);
        if (std::isnan(f)) return done(c.calculation_code);
        if (std::fabs(f) <= kHeldOutVolumeShare * volume) return done(kCalcDone);
        ((f < 0.0) == low_short ? low : high) = u;
        // One pressure: the volume met to its rounding, or jumping across the given one.
        if (!(high - low > 1e-14 * std::max(1.0, std::fabs(u)))) {
            return done(std::fabs(f) <= tolerance ? kCalcDone : kCalcVolumeFailed);
        }
    }
    done(kCalcVolumeFailed);
}

void solve_search_trial(StartMode mode)
{
    CalculationControl& c = calculation_control;
    fluid_eos_work.unsolved_iterations = 0;
    target_search_state.plain_target_share = 0.0;
    if (condensed_precipitation_at_volume()) {
        solve_held_out_volume_trial(mode);
        return;
    }
    if (given_volume_target_trial()) {
        solve_given_volume_trial(mode);
        return;
    }
    solve_equilibrium(mode);
    if (!c.input_mode.searching()) return;
    if (c.calculation_code.failed() ? mode != kStartFresh
                                    : rows_keep_incoming_amounts(equilibrium_results.species_amount, kVolumeTrialMassShare)) {
        return;
    }
    const std::int32_t levels = c.input_mode.search_levels;
    const TargetVariable variable = c.target_variable;
    c.input_mode.search_levels = 0;
    c.target_variable = TargetVariable::none;
    solve_equilibrium(kStartFresh);
    c.input_mode.search_levels = levels;
    c.target_variable = variable;
    if (!c.calculation_code.failed() && !rows_keep_incoming_amounts(equilibrium_results.species_amount, kVolumeTrialMassShare)) {
        c.calculation_code = kCalcMassBalanceUnsolved;
    }
}

// The bracket that closes on a property's jump at a phase change is as wide as the search's
// tolerance of the variable (a millionth of it), and a value inside it leaves the phases of one
// end off the plane of the other's potentials: at 0.052 bar graphite and C5 coexist at
// 4044.752 K, and 0.001 K off it graphite stands 6e-6 in ln activity below the gas. The ends are
// moved in to where both sets coexist, to this share of the value (a few nK there).
constexpr double kCoexistenceWidth = 1e-12;
constexpr int kCoexistenceTrials = 60;

// ln activity of phase p in the latest equilibrium: 0 when present, -kLnHuge when unknown.
double phase_ln_activity(int p)
{
    const ReportedResults& r = reported_results;
    if (is_pure_phase(p)) {
        const int j = pure_constituent(p);
        if (r.species_amount[j] > 0.0) return 0.0;
        return r.activity[j] > 0.0 ? std::log(r.activity[j]) : -kLnHuge;
    }
    if (r.phase_amount[p] > 0.0) return 0.0;
    return r.phase_activity[p] > 0.0 ? std::log(r.phase_activity[p]) : -kLnHuge;
}

// The value of such a trial that the plain equilibrium at the value applied gives: kLnHuge where
// it holds the target phase, which forms; where it lacks it, the held-out state is that state, and
// its ln activity there stands for a held-out value the trial could not measure. The trial's
// state, the search's state and the target are left as they were.
double plain_formation_measure(double v)
{
    const int p = calculation_control.target_index;
    SolverSnapshot& kept = snapshot_work.formation_end;
    take(kept);
    solve_plain_at_value();
    double measured = v;
    if (!calculation_control.calculation_code.failed()) {
        compute_trial_results();
        reset_phase_factors();
        const ReportedResults& r = reported_results;
        const double amount = target_phase_amount(r, p);
        const double ln_activity = phase_ln_activity(p);
        if (amount > 0.0) {
            measured = kLnHuge;
        } else if (v == kFailed && ln_activity > -kLnHuge) {
            measured = ln_activity;
        }
    }
    restore(kept);
    return measured;
}

// A fresh equilibrium at trial value u, taken as the bracket end of its side when it holds that
// end's phases (of those in which the ends differ) and that end's sign of the target function.
// Its distance from the coexistence is the largest ln activity of the other end's phases, negated
// on the positive side, so that it rises through 0 from the negative end to the positive one.
struct CoexistenceTrial {
    int side = 0;  // -1 the negative end's phases, +1 the positive end's, 0 neither
    double distance = 0.0;
};

CoexistenceTrial coexistence_trial(double u, const OneBased<bool, kMaxPhases>& negative_set,
                                   const OneBased<bool, kMaxPhases>& positive_set)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    s.trial_value = u;
    apply_trial_value();
    solve_equilibrium(kStartFresh);
    if (c.calculation_code.failed()) return {};
    const double f = evaluate_trial();
    bool negative = true;
    bool positive = true;
    double below_negative = -kLnHuge;  // the positive end's phases, absent on the negative side
    double below_positive = -kLnHuge;
    for (int p = std::max(system_counts.first_phase, 1); p <= std::min(system_counts.phase_count, kMaxPhases); ++p) {
        if (negative_set[p] == positive_set[p]) continue;
        const bool present = s.stable_now[p];
        const bool of_negative = negative_set[p];
        negative = negative && present == of_negative;
        positive = positive && present != of_negative;
        if (present) continue;
        double& below = of_negative ? below_positive : below_negative;
        below = std::max(below, phase_ln_activity(p));
    }
    if (negative && f < 0.0 && f != kFailed) {
        save_bracket_end(true, f);
        return {-1, below_negative};
    }
    if (positive && f > 0.0) {
        save_bracket_end(false, f);
        return {1, -below_positive};
    }
    return {};
}

// Where a target inside a jump of a property of the system or of a phase closed the bracket
// (ends of different phases, each missing the target by far more than the search's tolerance,
// in temperature or pressure), the ends are moved in to the value at which both sets coexist by
// false position on their distance from it. The ends are left as they were where a fresh
// equilibrium between them holds neither end's phases or not its end's sign: no jump lies there.
void close_on_coexistence()
{
    TargetSearchState& s = target_search_state;
    const CalculationControl& c = calculation_control;
    const bool state_variable = c.target_variable == TargetVariable::temperature || c.target_variable == TargetVariable::pressure;
    if (!state_variable || !property_target()) return;
    const double tolerance = kMissTolerance * std::max(std::fabs(c.target_value), 1.0);
    if (!(s.negative_value < -tolerance) || !(s.positive_value > tolerance)) return;
    const TargetSearchState kept = s;
    const OneBased<bool, kMaxPhases> negative_set = s.stable_negative;
    const OneBased<bool, kMaxPhases> positive_set = s.stable_positive;
    double xa = s.negative_point;
    double xb = s.positive_point;
    const CoexistenceTrial a = coexistence_trial(xa, negative_set, positive_set);
    const CoexistenceTrial b = a.side < 0 ? coexistence_trial(xb, negative_set, positive_set) : CoexistenceTrial{};
    bool found = a.side < 0 && b.side > 0;
    double ga = a.distance;
    double gb = b.distance;
    int last_side = 0;
    for (int i = 0; found && i < kCoexistenceTrials; ++i) {
        if (std::fabs(xb - xa) <= kCoexistenceWidth * std::max({std::fabs(xa), std::fabs(xb), 1.0})) break;
        double x = xa - ga * (xb - xa) / (gb - ga);
        if (!(std::min(xa, xb) < x && x < std::max(xa, xb))) x = 0.5 * (xa + xb);
        const CoexistenceTrial t = coexistence_trial(x, negative_set, positive_set);
        if (t.side == 0) {
            found = false;
        } else if (t.side < 0) {
            xa = x;
            ga = t.distance;
            // Illinois: an end kept twice counts half, so that false position keeps closing in.
            if (last_side < 0) gb *= 0.5;
        } else {
            xb = x;
            gb = t.distance;
            if (last_side > 0) ga *= 0.5;
        }
        last_side = t.side;
    }
    if (!found) s = kept;
}

// How far from activity 1 the target phase of a formation at a given volume may stand in the
// plain state at the value found: the search closes on the value to a millionth of it.
constexpr double kPlainEndLnActivity = 1e-5;

// A formation at a given volume whose held-out activity jumps across 1 between the bracket ends
// may still be formed by the plain calculation there. Where the incoming amounts pass a
// compound's composition, the plain state's amount of the phase falls to nothing at one value
// while its activity on the other side swings by orders of magnitude within 1e-8 of the value,
// or jumps to 1 only at its rounding (Cu2O at 667.8 K and 114 dm3: ln activity -11.7, then -2.9
// at the rounding, beside 6e-9 mol present 2e-8 further); held out, the phase stands on another
// invariant beside it (ln activity +3.0). The plain state decides: halved between the ends until
// it holds the phase absent within kPlainEndLnActivity of activity 1, or present by no more than
// this share of the system's amount: there the phase forms. A plain state that still holds
// more of it on one side and has it absent below 1 on the other when the halving reaches the
// rounding of the value jumps between two basins: no value forms the phase at nothing.
constexpr double kPlainFormationAmount = 1e-12;
constexpr int kPlainFormationSteps = 200;

struct PlainFormation {
    bool solved = false;
    bool present = false;
    double amount = 0.0;       // the target phase's amount as a share of the system's
    double ln_activity = 0.0;  // of the target phase while absent
};

// The given-volume equilibrium at the applied value with nothing held out, as a calculation
// without the target gives it. The target and the search's state are left as they were.
void solve_without_target()
{
    CalculationControl& c = calculation_control;
    const TargetSetAside aside(TargetSetAside::kClearVariable);
    fluid_eos_work.unsolved_iterations = 0;
    solve_equilibrium(kStartFresh);
    const double p = take_trial_volume();
    if (!fill_given_volume(p) && !c.calculation_code.failed()) c.calculation_code = kCalcVolumeFailed;
}

PlainFormation plain_formation_at(double u)
{
    CalculationControl& c = calculation_control;
    target_search_state.trial_value = u;
    apply_trial_value();
    solve_without_target();
    PlainFormation out;
    if (c.calculation_code.failed()) return out;
    keep_absent_quadruplet_starts();
    compute_trial_results();
    reset_phase_factors();
    const ReportedResults& r = reported_results;
    const int p = c.target_index;
    const double amount = target_phase_amount(r, p);
    out.solved = true;
    out.present = amount > 0.0;
    if (out.present) {
        out.amount = share_of_system(r, amount);
    } else {
        out.ln_activity = phase_ln_activity(p);
    }
    return out;
}

// Whether the plain given-volume state at value u holds the target phase. False where it fails.
bool plain_holds_phase_at(double u)
{
    const TargetSearchState kept = target_search_state;
    const PlainFormation m = plain_formation_at(u);
    target_search_state = kept;
    return m.solved && m.present;
}

// The ln miss a constituent target may keep at a converged end whose neighbour failed. The
// variable's own tolerance (a relative 1e-6) moves ln a by some 1e-5 at slopes of real solutes;
// such ends missed by 0.02 and more.
constexpr double kOneSidedLnMiss = 1e-4;

// A bracket end may lie on the plain state's own formation point, which holds the phase at its
// rounding; a millionth of the value further out on the negative side it is gone there.
constexpr double kBeyondRootShare = 1e-6;

// Whether the plain state holds the target phase at both bracket ends and a millionth of the
// value beyond the negative one: the held-out root is then no point where the phase forms.
bool plain_holds_phase_beyond_root()
{
    const TargetSearchState& s = target_search_state;
    const double neg = s.negative_point;
    const double pos = s.positive_point;
    if (!(neg != pos)) return false;
    const double beyond = neg + std::copysign(kBeyondRootShare * std::max(std::fabs(neg), 1.0), neg - pos);
    // The negative end first: where the phase forms, the plain state there lacks it, and one
    // calculation decides.
    return plain_holds_phase_at(neg) && plain_holds_phase_at(beyond) && plain_holds_phase_at(pos);
}

// The value found by halving the bracket on the plain state, or NaN where the plain state does
// not form the phase at nothing between the ends.
double plain_formation_value()
{
    const TargetSearchState kept = target_search_state;
    double absent_at = kept.negative_point;
    double present_at = kept.positive_point;
    const PlainFormation a = plain_formation_at(absent_at);
    const PlainFormation b = plain_formation_at(present_at);
    double found = std::nan("");
    if (a.solved && !a.present && b.solved && b.present) {
        if (a.ln_activity >= -kPlainEndLnActivity) found = absent_at;
        if (b.amount <= kPlainFormationAmount) found = present_at;
        for (int step = 0; std::isnan(found) && step < kPlainFormationSteps; ++step) {
            const double u = 0.5 * (absent_at + present_at);
            if (u == absent_at || u == present_at) break;
            const PlainFormation m = plain_formation_at(u);
            if (!m.solved) break;
            (m.present ? present_at : absent_at) = u;
            if (m.present ? m.amount <= kPlainFormationAmount : m.ln_activity >= -kPlainEndLnActivity) found = u;
        }
    }
    target_search_state = kept;
    return found;
}

// A pure phase held out on the exact face of a compound that melts (Cu(s) on Cu2S): below the
// melting the compound alone leaves the phase's potential unset (it cannot form, -1e6), above it
// the melt takes no excess of the phase's component and the phase stands held out at activity
// 6.8e6. The bracket closes on that jump, 2 K above where the plain state gains the phase. The
// plain state decides: from the negative end outward until it lacks the phase, then halved on
// whether it holds it, to this share of the value.
constexpr double kPlainPresenceShare = 1e-10;
constexpr int kPlainPresenceSteps = 200;

// Whether the plain equilibrium at value u holds the target phase; false where it fails. The
// target and the search's state are left as they were.
bool plain_state_holds_phase(double u, bool& solved)
{
    CalculationControl& c = calculation_control;
    const int p = c.target_index;
    const TargetSearchState kept = target_search_state;
    target_search_state.trial_value = u;
    apply_trial_value();
    solve_plain_at_value();
    target_search_state = kept;
    solved = !c.calculation_code.failed();
    return solved && target_phase_amount(equilibrium_results, p) > 0.0;
}

// The value at which the plain state first holds the target phase, coming from the bracket's
// negative end, or NaN where it holds it at no value up to the positive end or lacks it nowhere
// within the limits.
double plain_presence_value()
{
    const TargetSearchState& s = target_search_state;
    bool solved = false;
    double present_at = s.positive_point;
    if (!plain_state_holds_phase(present_at, solved)) return std::nan("");
    const double outward = s.negative_point < s.positive_point ? -1.0 : 1.0;
    double width = std::fabs(s.positive_point - s.negative_point);
    double absent_at = s.negative_point;
    for (int step = 0;; ++step) {
        const bool present = plain_state_holds_phase(absent_at, solved);
        if (!solved || step == kPlainPresenceSteps) return std::nan("");
        if (!present) break;
        present_at = absent_at;
        if (absent_at == s.lower_limit || absent_at == s.upper_limit) return std::nan("");
        width = std::max(2.0 * width, kPlainPresenceShare * std::max(std::fabs(absent_at), 1.0));
        absent_at = std::min(std::max(absent_at + outward * width, s.lower_limit), s.upper_limit);
    }
    for (int step = 0; step < kPlainPresenceSteps; ++step) {
        if (std::fabs(present_at - absent_at) <= kPlainPresenceShare * std::max(std::fabs(present_at), 1.0)) break;
        const double u = 0.5 * (absent_at + present_at);
        if (u == absent_at || u == present_at) break;
        const bool present = plain_state_holds_phase(u, solved);
        if (!solved) return std::nan("");
        (present ? present_at : absent_at) = u;
    }
    return present_at;
}

// The final state between the bracket ends: the equilibrium at the interpolated value gives the
// potentials; where the ends hold different assemblages (a phase boundary, a volume that a
// coexisting gas fills), the amounts are interpolated between the two ends. False when the state
// is no solution: ends of different phases whose sign a fresh equilibrium at each does not keep,
// a property target missed by far more than the ends missed it (an end of a continued trial
// held on to phases gone at its value), a phase activity that jumped across 1, or a formation
// target's held-out root where the plain state holds the phase already.
bool settle_between_ends()
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    const bool both_genuine = s.negative_value != kFailed && s.positive_value != kFailed &&
                              std::fabs(s.positive_value) != 1e6;
    // An activity or fraction below its target at one end and none at the other never meets the
    // target between them: the constituent, or its phase, is gone there (an iron end member of a
    // spinel on the nickel-oxygen face, 7.4 below the target in ln a by continued trials, absent
    // by fresh ones, closed on 298.15 K).
    if (c.target.is_constituent_target() && s.positive_value == kFailed) return false;
    // A given volume between two ends at one pressure takes the mixture of their amounts that fills
    // it, whether the ends differ in their phases or only in how much of each there is. Ends far
    // apart whose volumes both meet the given one are two states of different pressures: the
    // equilibrium at the final pressure is the answer then.
    const bool one_pressure = std::fabs(s.negative_point - s.positive_point) < 1e-10;
    const bool volume_target = c.input_mode.searching();
    // A formation target at a given volume measured its phase held out, a state that need not
    // fill the volume (a trace of gas lost) nor be the lowest one at its pressure: the value found
    // reports the plain given-volume equilibrium there, no mixture of the ends.
    const bool plain_end = given_volume_target_trial() && holds_target_phase_out();
    bool mixed = both_genuine && !plain_end && (volume_target ? one_pressure : count_end_set_differences() > 0);
    bool plain_formation = false;
    if (both_genuine && !volume_target && formation_jumps()) {
        // A positive end that only the plain state measured (held out, the potentials ran off on a
        // face) is the first value at which that state holds the phase: it forms there.
        const bool plain_positive = !plain_end && s.positive_value == kLnHuge && holds_target_phase_out();
        const double u = plain_end ? plain_formation_value() : plain_positive ? s.positive_point : std::nan("");
        if (std::isnan(u)) return false;
        s.negative_point = u;
        s.positive_point = u;
        plain_formation = true;
        mixed = false;
    }
    // Held out, a pure phase that cannot form at the negative end and stands above activity 1 at
    // the positive one measures no formation: the plain state answers where it gains the phase.
    const bool plain_presence = !plain_end && !volume_target && holds_target_phase_out() && is_pure_phase(c.target_index) &&
                                s.negative_value == kFailed && s.positive_value > kPlainEndLnActivity;
    if (plain_presence) {
        const double u = plain_presence_value();
        if (std::isnan(u)) return false;
        s.negative_point = u;
        s.positive_point = u;
    }
    // Held out, the phase measured below activity 1 stands so in the plain state only where that
    // state lacks it; where the plain state holds it there (a melt that carries the system, whose
    // later copy was the target), no value in between forms it.
    if (plain_end && !plain_formation && both_genuine && plain_holds_phase_at(s.negative_point)) return false;
    // Where the plain state holds the phase on both sides of the held-out root (a melt on an exact
    // salt face that gives off a trace of gas from its melting on), the root forms nothing.
    if (!plain_end && holds_target_phase_out() && both_genuine && plain_holds_phase_beyond_root()) return false;
    // The ends of a given volume lie at one pressure and were met by the volume itself.
    if (mixed && !volume_target && !ends_keep_their_signs()) return false;
    if (mixed && !volume_target) close_on_coexistence();
    const double t = bracket_weight();
    s.trial_value = s.negative_point + (s.positive_point - s.negative_point) * t;
    if (s.negative_value == kFailed) s.trial_value = s.positive_point;
    if (std::fabs(s.positive_value) == 1e6 || s.positive_value == kFailed) s.trial_value = s.negative_point;
    apply_trial_value();
    if (plain_presence || (plain_formation && !plain_end)) {
        solve_plain_at_value();
    } else if (plain_formation) {
        // Held out, the phase would take the other invariant again: the plain state is the answer.
        solve_without_target();
    } else if (plain_end) {
        fluid_eos_work.unsolved_iterations = 0;
        solve_plain_given_volume(kStartFresh);
    } else {
        solve_search_trial(kStartFresh);
    }
    if (c.calculation_code.failed()) return true;
    // A converged minimiser may leave a negative code of its own; the search has converged.
    c.calculation_code = kCalcDone;
    if (c.pressure == 0.0) c.pressure = 1.0;
    if (mixed) {
        pair_copies_of_the_ends();
        EquilibriumResults& r = equilibrium_results;
        const SystemCounts& n = system_counts;
        for (int j = 1; j <= n.species_count; ++j) {
            const double a = (1.0 - t) * s.negative_amount[j] + t * s.positive_amount[j];
            r.species_amount[j] = a < 1e-75 ? 0.0 : a;
        }
        for (int p = n.first_phase; p <= n.mixture_phase_count; ++p) {
            double sum = 0.0;
            for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                sum += r.species_amount[j];
            }
            r.phase_amount[p] = sum;
            if (!(sum > 0.0)) continue;
            for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                r.mole_fraction[j] = r.species_amount[j] / sum;
            }
        }
    }
    // The plain state's absent phases are its own, not those of the held-out ends.
    if (!plain_formation && !plain_presence) place_absent_mixture_phases(t);
    keep_absent_quadruplet_starts();
    compute_equilibrium_results();
    reset_phase_factors();
    record_stable_phases();
    // The volume of a mixture of two states at one pressure is the mixture of their volumes; the
    // pressure differences of the mixed amounts' energies would give it again only to their
    // last digits. Where they give another volume, the ends are no two states that coexist (the
    // molar volume of a phase jumps there): no mixture of them fills the given volume.
    if (mixed && volume_target) {
        const double volume = c.target_value + (1.0 - t) * s.negative_value + t * s.positive_value;
        if (!(std::fabs(c.total_volume - volume) <= kCoexistingVolumeShare * c.target_value)) return false;
        c.total_volume = volume;
    }
    if (mixed) return mixed_state_holds();
    if (plain_end) {
        // The phase measured at activity 1 held out stands at it in the plain state too, unless
        // the held-out state was another basin than the plain one: then the value is no answer.
        if (!(std::fabs(c.total_volume - c.volume) <= kGivenVolumeTolerance * c.volume)) {
            c.calculation_code = kCalcVolumeFailed;
            return true;
        }
        // Absent above activity 1, the phase marks a plain state short of the lowest one.
        return std::fabs(phase_ln_activity(c.target_index)) <= kPlainEndLnActivity;
    }
    // Beside a failed trial (the constituent's phase gone beyond it, an aqueous phase above its
    // highest temperature) the search stops on the last genuine value, which is no root: the
    // answer stands only where that end meets the target itself.
    if (!both_genuine && c.target.is_constituent_target()) return std::fabs(target_value_of_trial()) <= kOneSidedLnMiss;
    // So does a formation at activity 1: the phase held out at that end, measured as a trial is,
    // has to stand at activity 1 there (beside a failed trial it stood 9.8 and more above it).
    if (!both_genuine && holds_target_phase_out()) {
        const double v = target_value_of_trial();
        const double measured = trial_lacks_finite_formation_value(v) ? plain_formation_measure(v) : v;
        return std::fabs(measured) <= kOneSidedLnMiss;
    }
    if (!both_genuine || !property_target()) return true;
    const double missed = std::max(std::fabs(s.negative_value), std::fabs(s.positive_value));
    return std::fabs(target_value_of_trial()) <= kMissFactor * missed + kMissTolerance * std::max(std::fabs(c.target_value), 1.0);
}

}  // namespace

bool is_pinned_constituent(int j)
{
    const AssemblageState& a = assemblage_state;
    if (j <= 0) return false;
    for (int i = 1; i <= a.pinned_count && i <= kMaxComponents; ++i) {
        if (a.pinned_species[i] == j) return true;
    }
    return false;
}

void offer_phase_candidate(PhaseOffer mode, int phase, std::int32_t& best_phase, double& best_value)
{
    using namespace solver;
    TargetSearchState& s = target_search_state;
    ReportedResults& r = reported_results;
    if (phase >= 1 && is_mixture_phase(phase)) {
        const PhaseClass cls = phase_class(phase);
        if ((mode == PhaseOffer::taking_part && cls != kPhaseTakesPart) || (mode == PhaseOffer::candidates && cls != kPhaseCandidate)) return;
        // At the composition of a present copy of its miscibility gap the phase is that copy.
        const int c = present_copy_at_same_composition(phase);
        if (c > 0) {
            r.phase_activity[phase] = r.phase_activity[c];
            return;
        }
        if (is_disordered_order_phase(phase)) return;
    }
    std::int32_t offered = phase;
    if (has_partner(phase)) {
        compare_ordered_disordered(phase, partner_phase(phase), 1e-8);
        if (shared_flag()) offered = partner_phase(phase);
    }
    best_phase = offered;
    best_value = s.phase_value[phase];
}

bool flag_formation_bracket()
{
    TargetSearchState& s = target_search_state;
    const CalculationControl& c = calculation_control;
    if (!c.target.is(TargetKind::formation) || !is_state_variable(c.target_variable)) return false;
    const bool complete = s.negative_value < 0.0 && s.negative_value != kFailed && s.positive_value > 0.0;
    if (!complete || !has_pure_condensed()) return false;
    int differing = 0;
    for (int p = system_counts.mixture_phase_count + 1; p <= std::min(system_counts.phase_count, kMaxPhases); ++p) {
        if (s.stable_negative[p] != s.stable_positive[p]) ++differing;
    }
    if (differing != 1) return false;
    // The bracketing step takes the flag off again and then demands the tight bracket.
    s.tight_bracket = true;
    return true;
}

void record_stable_phases()
{
    TargetSearchState& s = target_search_state;
    const ReportedResults& r = reported_results;
    const SystemCounts& c = system_counts;
    for (int p = std::max(c.first_phase, 1); p <= std::min(c.phase_count, kMaxPhases); ++p) {
        if (is_pure_phase(p)) {
            const int j = pure_constituent(p);
            const bool present = r.species_amount[j] > 0.0;
            s.stable_now[p] = present;
            if (present) {
                s.phase_value[p] = 0.0;
            } else {
                s.phase_value[p] = r.activity[j] > 0.0 ? std::log(r.activity[j]) : kFailed;
            }
        } else {
            s.stable_now[p] = r.phase_amount[p] > 0.0;
            if (r.phase_amount[p] > 0.0) s.phase_value[p] = 0.0;
        }
    }
}

namespace {

// A relative activity target this far above 1 (in ln) is out of reach of the constituents below.
constexpr double kActivityBoundMargin = 1e-4;

// The temperatures the search's trials can take: its range, or the one temperature it keeps.
std::pair<double, double> searched_temperatures()
{
    const TargetSearchState& s = target_search_state;
    const CalculationControl& c = calculation_control;
    if (c.target_variable == TargetVariable::temperature) return {s.lower_limit, s.upper_limit};
    if (c.target_variable == TargetVariable::pressure || c.target_variable == TargetVariable::volume ||
        c.target_variable == TargetVariable::amounts) {
        return {c.temperature, c.temperature};
    }
    return {0.0, 0.0};
}

// Whether constituent j's activity stays at most 1 in every state the system reports: a pure
// condensed phase, or an entered constituent of a non-gas ideal mixture without a magnetic term,
// a partner or site constraints, where it is the mole fraction when present and at most 1 when
// absent. A phase with an excess term held in one copy inside its gap can exceed 1; one whose
// energy is convex at every temperature the trials take has no gap (its tangent at any
// composition lies below its pure end members) and is bounded likewise.
bool activity_bounded_by_one(int j)
{
    using namespace solver;
    const SystemCounts& n = system_counts;
    if (j < 1 || j > n.species_count || status_of(j) != ' ') return false;
    if (j >= n.first_condensed_constituent) return true;
    const int p = phase_group_data.constituent_phase[j];
    if (p < 2 || p > n.mixture_phase_count || j > listed_last_constituent(p)) return false;
    const ModelKind& kind = model_kind(p);
    const PhaseAttributes& a = phase_attributes;
    if (kind.is(ModelFamily::idmx) && kind.plain && !kind.aqueous && !has_partner(p) &&
        !a.site_constrained_phase[p] && !a.pair_fraction_phase[p] && !a.quadruplet_phase[p]) {
        return true;
    }
    const auto [t_low, t_high] = searched_temperatures();
    return binary_polynomial_phase_convex(p, t_low, t_high);
}

// Whether no value of the variable can meet the target: a relative activity above 1 of a
// constituent whose activity stays at most 1 at every trial, or below the target at every
// temperature the trials take.
bool target_out_of_reach()
{
    const CalculationControl& c = calculation_control;
    if (c.input_mode.searching() || !c.target.is(TargetKind::relative_activity)) return false;
    const double bound = std::log(c.target_value) - kActivityBoundMargin;
    if (!(bound > 0.0)) return false;
    if (activity_bounded_by_one(c.target_index)) return true;
    const auto [t_low, t_high] = searched_temperatures();
    return ionic_end_member_activity_below(c.target_index, bound, t_low, t_high);
}

// A search in the volume whose trial lay beyond the volumes that the phase held alone by a
// precipitation target fills at any pressure within the limits: no state exists there, and the
// nearest volume it fills bounds the search on that side, the trial moved onto it. False where
// the trial was no such one, or already on that bound, or no volume within the limits is filled.
bool steer_into_reach()
{
    TargetSearchState& s = target_search_state;
    const CalculationControl& c = calculation_control;
    if (c.target_variable != TargetVariable::volume || c.calculation_code != kCalcVolumeFailed || s.volume_beyond_reach == VolumeReach::within) {
        return false;
    }
    const bool above = s.volume_beyond_reach == VolumeReach::above;
    s.volume_beyond_reach = VolumeReach::within;
    if (!(s.reachable_volume > 0.0)) return false;
    const double edge = std::log(s.reachable_volume);
    if (above) {
        if (!(s.trial_value > edge) || !(edge > s.lower_limit)) return false;
        s.upper_limit = std::min(s.upper_limit, edge);
        s.search_upper = std::min(s.search_upper, s.upper_limit);
        s.trial_value = s.upper_limit;
    } else {
        if (!(s.trial_value < edge) || !(edge < s.upper_limit)) return false;
        s.lower_limit = std::max(s.lower_limit, edge);
        s.search_lower = std::max(s.search_lower, s.lower_limit);
        s.trial_value = s.lower_limit;
    }
    return true;
}

// How the next trial starts: continued from the one before when the trials continue, afresh at
// a limit.
StartMode next_start_mode(bool continued)
{
    const TargetSearchState& s = target_search_state;
    const bool on_limit = s.trial_value == s.lower_limit || s.trial_value == s.upper_limit;
    return continued && !on_limit ? kStartContinue : kStartFresh;
}

// One search from the first trial value to a converged bracket or a failure code, the trials of
// a temperature or pressure continuing from the one before when `continued`.
void search_from(double first_trial, bool continued)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    s.trial_value = first_trial;
    s.step_count = 0;
    int stage = 1;
    StartMode start_mode = kStartFresh;
    bool retry_allowed = true;
    // The trial last solved, its code and value: a continued trial of an activity target at that
    // same value would solve the state it continues from again, so it takes that state as it is.
    // (Other targets solve it again, keeping their paths.)
    const bool repeats_solved_trial = c.target.is(TargetKind::relative_activity);
    bool solved = false;
    double solved_at = 0.0;
    double solved_value = 0.0;
    CalculationCode solved_code;
    for (;;) {
        if (repeats_solved_trial && solved && stage == 3 && start_mode == kStartContinue && s.trial_value == solved_at) {
            c.calculation_code = solved_code;
            s.stage_values[stage] = solved_value;
            record_trial_in_bracket(stage);
            flag_formation_bracket();
            step_target_variable(stage);
            if (!c.calculation_code.calls_again()) break;
            start_mode = next_start_mode(continued);
            continue;
        }
        solved = false;
        apply_trial_value();
        const int reused = snapshot_work.settled.reused;
        solve_search_trial(start_mode);
        s.trial_settled = reused != snapshot_work.settled.reused;
        s.stage_values[stage] = kFailed;
        if (c.calculation_code.failed()) {
            if (steer_into_reach()) {
                start_mode = kStartFresh;
                continue;
            }
            if (start_mode == kStartContinue) {
                start_mode = kStartFresh;
                continue;
            }
            if (retry_allowed) {
                retry_allowed = false;
                s.trial_value = s.upper_limit - std::fabs(s.step);
                continue;
            }
            break;
        }
        const bool volume_filled = c.pressure == 0.0;
        if (volume_filled) {
            c.pressure = 1.0;
            if (c.target_index == 0 || c.potential_condition_count > 0) {
                c.calculation_code = kCalcVolumeFailed;
                break;
            }
            s.stage_values[stage] = -kLnHuge;
        } else {
            s.stage_values[stage] = evaluate_trial();
            // A continued solve keeps a miscibility-gap copy on the composition it collapsed onto
            // at the previous trial, so "cannot form" from it is not final: solve afresh.
            if (start_mode == kStartContinue && s.stage_values[stage] == kFailed) {
                start_mode = kStartFresh;
                continue;
            }
        }
        if (stage == 1 && target_out_of_reach()) {
            c.calculation_code = kCalcNoSolution;
            break;
        }
        if (!volume_filled && c.input_mode.searching() && s.stage_values[stage] != kFailed) {
            if (s.trial_value == s.lower_limit) s.miss_at_lower_limit = s.stage_values[stage];
            if (s.trial_value == s.upper_limit) s.miss_at_upper_limit = s.stage_values[stage];
        }
        solved = !volume_filled;
        solved_at = s.trial_value;
        solved_value = s.stage_values[stage];
        solved_code = c.calculation_code;
        record_trial_in_bracket(stage);
        flag_formation_bracket();
        step_target_variable(stage);
        if (!c.calculation_code.calls_again()) break;
        start_mode = next_start_mode(continued);
    }
}

// Whether the state a formation target of a mixture phase ends on is the lowest state at its
// value. Its trials hold the phase out and measure it from the composition it last had, so a
// phase whose surface has two basins can meet activity 1 on the upper one while the lowest state
// holds it already. A full equilibrium at the final value, every phase free to enter and
// searched from several starts, may lie no lower. The end state is left as it was.
bool formation_end_is_lowest()
{
    CalculationControl& c = calculation_control;
    if (!c.target.is(TargetKind::formation) || c.target_value != 0.0 || !is_mixture_phase(c.target_index)) return true;
    SolverSnapshot& kept = snapshot_work.formation_end;
    take(kept);
    // The end state's energy from a solve at the final value, as the trials were solved.
    solve_equilibrium(kStartFresh);
    const bool end_solved = !c.calculation_code.failed();
    const double g = solved_state_energy();
    // A map's full trial: no phase held out or marked.
    c.target = {.kind = TargetKind::map_end_points};
    c.target_index = 0;
    solve_equilibrium(kStartFresh);
    const bool lower = end_solved && !c.calculation_code.failed() && solved_state_energy() < g - lower_state_margin();
    restore(kept);
    return !lower;
}

// Whether a fresh equilibrium at each end of the converged bracket whose trial settled from an
// earlier search's basins, searched in full, lies no lower than that trial: it may have stayed in
// an upper basin. The solved state and the search state are left as they were.
bool ends_are_lowest()
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    if (c.input_mode.searching()) return true;
    SolverSnapshot& kept = snapshot_work.formation_end;
    take(kept);
    const TargetSearchState search = s;
    const FullSearches full;
    bool lower = false;
    for (const bool negative : {true, false}) {
        const double value = negative ? search.negative_value : search.positive_value;
        if (!(negative ? search.negative_settled : search.positive_settled)) continue;
        if (value == 0.0 || value == kFailed || std::fabs(value) == 1e6) continue;
        s.trial_value = negative ? search.negative_point : search.positive_point;
        apply_trial_value();
        solve_equilibrium(kStartFresh);
        const double g = negative ? search.negative_energy : search.positive_energy;
        lower = !c.calculation_code.failed() && solved_state_energy() < g - lower_state_margin();
        if (lower) break;
    }
    restore(kept);
    s = search;
    return !lower;
}

// A property searched in pressure where no phase's energy depends on it: every pressure holds the
// same equilibrium, and the search would step over a function flat but for rounding, ending on a
// bracket of that rounding or on none, as its start fell. The equilibrium at the start decides:
// a property met there is met at the start pressure, and otherwise at none.
bool pressure_never_moves_the_target(TargetVariable variable)
{
    const CalculationControl& c = calculation_control;
    return variable == TargetVariable::pressure && !c.input_mode.searching() && c.target.is_property() &&
           gibbs_energies_pressure_free(default_model_records());
}

// Share of the lengths by which a direction must separate a composition from a face of the
// incoming amounts, and by which the constituents on that face may fall short of it (rounding).
constexpr double kFaceSeparation = 1e-12;

// Whether composition a (per system component) lies off the face of what the constituents can
// hold that holds the incoming amounts b, so that no state of b holds it: a direction w with
// w.b = 0, w.a > 0 and w at or above 0 on every entered constituent. With at most three
// components, w lies in the plane normal to b and, if anywhere, on a ray normal to a
// constituent's projection there, on such a projection or on a's own.
bool off_the_incoming_face(const std::array<double, kMaxComponents>& a, const OneBased<double, kMaxComponents>& b)
{
    const int n = system_counts.component_count;
    if (n < 2 || n > 3) return false;
    std::array<double, 3> bv{};
    double bb = 0.0;
    for (int m = 0; m < n; ++m) {
        bv[static_cast<std::size_t>(m)] = b[m + 1];
        bb += b[m + 1] * b[m + 1];
    }
    if (!(bb > 0.0)) return false;
    // An orthonormal pair normal to b (the second 0 with two components).
    std::array<double, 3> u1{};
    std::array<double, 3> u2{};
    if (n == 2) {
        u1 = {-bv[1], bv[0], 0.0};
    } else {
        std::size_t least = 0;
        for (std::size_t m = 1; m < 3; ++m) least = std::fabs(bv[m]) < std::fabs(bv[least]) ? m : least;
        std::array<double, 3> e{};
        e[least] = 1.0;
        u1 = {bv[1] * e[2] - bv[2] * e[1], bv[2] * e[0] - bv[0] * e[2], bv[0] * e[1] - bv[1] * e[0]};
        u2 = {bv[1] * u1[2] - bv[2] * u1[1], bv[2] * u1[0] - bv[0] * u1[2], bv[0] * u1[1] - bv[1] * u1[0]};
    }
    const auto normalise = [](std::array<double, 3>& v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0.0) {
            for (double& x : v) x /= l;
        }
    };
    normalise(u1);
    normalise(u2);
    using Plane = std::array<double, 2>;
    const auto project = [&](const auto& v) {
        Plane q{};
        for (std::size_t m = 0; m < static_cast<std::size_t>(n); ++m) {
            q[0] += u1[m] * v[m];
            q[1] += u2[m] * v[m];
        }
        return q;
    };
    const auto length = [](const Plane& q) { return std::hypot(q[0], q[1]); };
    const auto dot = [](const Plane& x, const Plane& y) { return x[0] * y[0] + x[1] * y[1]; };
    std::array<Plane, kMaxSlots> held{};
    int count = 0;
    for (int k = 1; k <= system_counts.species_count && count < kMaxSlots; ++k) {
        if (is_eliminated(k)) continue;
        std::array<double, 3> v{};
        for (int m = 0; m < n; ++m) v[static_cast<std::size_t>(m)] = basis_stoichiometry(m + 1, k);
        held[static_cast<std::size_t>(count++)] = project(v);
    }
    const Plane target = project(a);
    if (!(length(target) > 0.0)) return false;
    const auto separates = [&](const Plane& w) {
        const double lw = length(w);
        if (!(lw > 0.0) || !(dot(w, target) > kFaceSeparation * lw * length(target))) return false;
        for (int i = 0; i < count; ++i) {
            const Plane& q = held[static_cast<std::size_t>(i)];
            if (dot(w, q) < -kFaceSeparation * lw * length(q)) return false;
        }
        return true;
    };
    if (separates(target)) return true;
    for (int i = 0; i < count; ++i) {
        const Plane& q = held[static_cast<std::size_t>(i)];
        if (separates(q) || separates({-q[1], q[0]}) || separates({q[1], -q[0]})) return true;
    }
    return false;
}

// A volume searched in temperature where the volume is 0 in every state the incoming amounts
// can take: every constituent that would give it one (a gas's, one with volume data or a
// pressure term, one of a phase whose model or parameters take the pressure) is eliminated or
// off the face of the compositions that holds the incoming amounts (a gas of A beside a melt
// and a compound of A2B, with A and B as 2 to 1). The search would step over a function flat
// at its value: the equilibrium at the start decides, as for a property free of the pressure.
bool temperature_never_moves_the_target(TargetVariable variable)
{
    const CalculationControl& c = calculation_control;
    if (variable != TargetVariable::temperature || c.input_mode.searching() || c.potential_condition_count > 0) return false;
    if (!c.target.is_property() || c.target.property != kPropertyV) return false;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (is_eliminated(j) || constituent_volume_free(default_model_records(), j)) continue;
        std::array<double, kMaxComponents> a{};
        for (int m = 1; m <= system_counts.component_count && m <= kMaxComponents; ++m) {
            a[static_cast<std::size_t>(m - 1)] = basis_stoichiometry(m, j);
        }
        if (!off_the_incoming_face(a, total)) return false;
    }
    return true;
}

void meet_target_at_start(double start)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    s.trial_value = start;
    apply_trial_value();
    const FullSearches full;
    solve_equilibrium(kStartFresh);
    if (c.calculation_code.failed()) return;
    c.calculation_code = kCalcDone;
    const double miss = evaluate_trial();
    if (std::fabs(miss) <= kMissTolerance * std::max(std::fabs(c.target_value), 1.0)) return;
    c.calculation_code = kCalcNoSolution;
}

// Points of the whole range at which a search that ended without its target is scanned. The
// search follows F from its start and takes the first extremum or limit pair that keeps one sign
// as the end: F of an activity rising through a two-phase field and falling again beyond the
// next one (ln a of A3B4 on the ionic liquid's join: -8.5 at 298 K, +6.4 at 1250 K, -0.9 at 2125
// K where the search stopped) or a phase that forms below its start beside a kink was missed.
constexpr int kScanPoints = 48;
// ln miss of a constituent target that a state found between scanned neighbours may keep: the
// ends close on a relative 1e-6 of the variable. Ends across a jump of the activity at a phase
// change (-15 to +4 in ln a where salt precipitates) miss it by far more: no state meets it.
constexpr double kScannedLnMiss = 1e-3;
constexpr double kBarPerMegapascal = 10.0;

bool target_on_absent_component();

// Whether a scan may look for the target of a search that failed with `code`: a temperature or
// pressure search of a target whose function the trials give alone (not a precipitation, which
// holds the other phases out, nor a given volume's).
bool scan_applies(TargetVariable variable, CalculationCode code)
{
    const CalculationControl& c = calculation_control;
    if (variable != TargetVariable::temperature && variable != TargetVariable::pressure) return false;
    if (c.input_mode.searching() || c.target.is(TargetKind::precipitation) || c.target.is_mapping()) return false;
    // A target proved out of reach costs no scan: a failure stays as cheap as a success or two.
    if (target_on_absent_component() || target_out_of_reach()) return false;
    return code == kCalcNoSolution || code == kCalcTooManySteps || code == kCalcTargetCannotForm ||
           code == kCalcMassBalanceUnsolved || code == kCalcNotObtained || code == kCalcIterationsExhausted;
}

// The target function of a fresh equilibrium at u; kFailed where it fails.
double scanned_value(double u)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    s.trial_value = u;
    apply_trial_value();
    solve_search_trial(kStartFresh);
    if (c.calculation_code.failed() || c.pressure == 0.0) return kFailed;
    return evaluate_trial();
}

// Whether an aqueous phase has a say in the found state (the target's phase, or one present)
// where water has no stable liquid: below its saturation pressure, where the water model still
// gives a superheated liquid (0.95 g/cm3 at 383 K and 0.044 bar), or above its critical
// temperature, where the slope of a Debye-Hueckel term passes its pole near 630 K. Such a state
// lies outside the range of the aqueous model, whichever solvent data the phase uses. The water
// block is left as it was.
bool aqueous_without_liquid_water()
{
    const CalculationControl& c = calculation_control;
    const int target_phase = c.target.is_constituent_target() && !c.target.is(TargetKind::component_fraction)
                                 ? solver::phase_of_species(c.target_index)
                                 : c.target_index;
    bool aqueous = false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!is_aqueous_phase(p)) continue;
        aqueous = aqueous || p == target_phase || reported_results.phase_amount[p] > 0.0;
    }
    if (!aqueous) return false;
    const WaterBlock kept = water_block;
    const ModelRecords& rec = default_model_records();
    const bool liquid =
        c.temperature < water::kReducingTemperature &&
        solvent_is_liquid(rec, solve_solvent_density(rec, c.temperature, c.pressure, c.rt, c.temperature, false)) &&
        c.pressure >= kBarPerMegapascal * water_block.saturation_pressure;
    water_block = kept;
    return !liquid;
}

// Whether the target's constituent (a pure target phase's) holds a component that the incoming
// amounts leave at 0: the calculation raises such a component a little for its potential, so its
// activity follows that trace and a sign change of the target function is no state of the system.
bool target_on_absent_component()
{
    const CalculationControl& c = calculation_control;
    int j = 0;
    if (c.target.is(TargetKind::relative_activity) || c.target.is(TargetKind::mole_fraction)) j = c.target_index;
    if (c.target.is(TargetKind::formation) && !is_mixture_phase(c.target_index)) j = pure_constituent(c.target_index);
    if (j <= 0) return false;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    return holds_component_at_zero(j, total);
}

// A search that ended with `code` though the target function changes sign between two
// neighbouring points of a scan of the whole range: each such pair, nearest the start first, is
// searched again as the bracket's first two trials, every trial solved afresh and in full. Taken
// where the state settles between the ends as the search's own does and a constituent target is
// met there (a sign change that is a jump at a phase change is none). False, with the code as
// it was and the state the search failed on, where no pair gives such a state.
bool search_scanned_sign_changes(TargetVariable variable, double start, CalculationCode code)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    const FullSearches full;
    SolverSnapshot& kept = snapshot_work.failed_search;
    take(kept);
    const double lower = s.lower_limit;
    const double upper = s.upper_limit;
    std::array<double, kScanPoints + 1> u{};
    std::array<double, kScanPoints + 1> f{};
    for (int k = 0; k <= kScanPoints; ++k) {
        u[k] = k == kScanPoints ? upper : lower + (upper - lower) * k / kScanPoints;
        f[k] = scanned_value(u[k]);
        c.target_variable = variable;
    }
    std::vector<int> pairs;
    for (int k = 0; k < kScanPoints; ++k) {
        const bool genuine =
            f[k] != kFailed && f[k + 1] != kFailed && std::fabs(f[k]) != kLnHuge && std::fabs(f[k + 1]) != kLnHuge;
        if (genuine && (f[k] < 0.0) != (f[k + 1] < 0.0)) pairs.push_back(k);
    }
    std::stable_sort(pairs.begin(), pairs.end(), [&](int a, int b) {
        return std::fabs(0.5 * (u[a] + u[a + 1]) - start) < std::fabs(0.5 * (u[b] + u[b + 1]) - start);
    });
    for (const int k : pairs) {
        c.calculation_code = kCalcDone;
        c.target_variable = variable;
        s.step = u[k + 1] - u[k];
        search_from(u[k], false);
        s.tight_bracket = false;
        if (c.calculation_code != kCalcDone || !settle_between_ends() || !formation_end_is_lowest()) continue;
        if (aqueous_without_liquid_water()) continue;
        if (c.target.is_constituent_target()) {
            const double miss = target_value_of_trial();
            if (miss == kFailed || !(std::fabs(miss) <= kScannedLnMiss)) continue;
        }
        c.calculation_code = kCalcDone;
        return true;
    }
    // Where nothing is found the search ends as it failed.
    restore(kept);
    c.target_variable = variable;
    c.calculation_code = code;
    return false;
}

}  // namespace

void target_search_in_limits()
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    const TargetVariable variable = c.target_variable;
    const SearchRange range = search_range(variable);
    if (range.code != kCalcDone) {
        c.calculation_code = range.code;
        return;
    }
    s.lower_limit = range.lower;
    s.upper_limit = range.upper;
    s.step = range.step;
    const double current = current_search_value(variable);
    if (pressure_never_moves_the_target(variable) || temperature_never_moves_the_target(variable)) {
        const double start = std::min(std::max(current, range.lower), range.upper);
        meet_target_at_start(start);
        if (c.calculation_code == kCalcDone) return;
        s.trial_value = start;
        apply_trial_value();
        return;
    }
    double first_trial = current;
    if (current > range.upper - range.step) {
        first_trial = range.upper - range.step;
        s.step = -s.step;
    } else if (current <= range.lower) {
        first_trial = range.lower;
    }
    const double first_step = s.step;
    const bool continue_trials = (variable == TargetVariable::temperature || variable == TargetVariable::pressure) && !calculation_options.electron_constraint;
    // The state reported is searched in full; trials may settle from an earlier trial's basins,
    // and where some did, a search that fails or whose ends a full search beats is made again
    // with every trial searched in full.
    const auto settled_between_ends = [] {
        const FullSearches full;
        return settle_between_ends();
    };
    for (;;) {
        const int reused = snapshot_work.settled.reused;
        search_from(first_trial, continue_trials);
        // A flag left by the last step reaches no later search.
        s.tight_bracket = false;
        const bool ends_lowest = reused == snapshot_work.settled.reused || c.calculation_code != kCalcDone || ends_are_lowest();
        bool settled = c.calculation_code != kCalcDone || settled_between_ends();
        // Continued trials keep the phases of the trial before; one that held on to phases gone at
        // its value can close a bracket around no solution. The search is then made again from
        // fresh trials, and a state that still is no equilibrium is no solution.
        if (!settled && continue_trials) {
            c.target_variable = variable;
            s.step = first_step;
            search_from(first_trial, false);
            s.tight_bracket = false;
            settled = c.calculation_code != kCalcDone || settled_between_ends();
        }
        if (!settled) c.calculation_code = kCalcNoSolution;
        // A target met only by a state above the lowest one is not met.
        if (c.calculation_code == kCalcDone) {
            const FullSearches full;
            if (!formation_end_is_lowest()) c.calculation_code = kCalcNoSolution;
        }
        const bool settled_trials = reused != snapshot_work.settled.reused;
        if (!settled_trials || snapshot_work.settled.off || (c.calculation_code == kCalcDone && ends_lowest)) break;
        snapshot_work.settled.off = true;
        c.calculation_code = kCalcDone;
        c.target_variable = variable;
        s.step = first_step;
    }
    if (scan_applies(variable, c.calculation_code)) search_scanned_sign_changes(variable, first_trial, c.calculation_code);
    // Volumes beyond those the phase fills bounded the search: no volume it fills precipitates.
    const bool reach_bounded = variable == TargetVariable::volume && condensed_precipitation_at_volume() &&
                               (s.lower_limit != range.lower || s.upper_limit != range.upper);
    if (reach_bounded && (c.calculation_code == kCalcNoSolution || c.calculation_code == kCalcBelowLowest ||
                          c.calculation_code == kCalcAboveHighest)) {
        c.calculation_code = kCalcVolumeFailed;
    }
    if (c.calculation_code == kCalcDone) {
        if (variable == TargetVariable::amounts) {
            ConditionList& list = condition_list;
            for (int i = 1; i <= list.condition_count; ++i) {
                if (!gives_amount(list.kind[i]) || list.target_interval[i] == 0.0) continue;
                list.value[i] = list.saved_value[i];
                list.end_value[i] = list.saved_value[i];
            }
        }
        return;
    }
    // A failed search leaves the variable at its first trial and the given values as they were.
    s.trial_value = first_trial;
    apply_trial_value();
}

namespace {

// Bisections of ln P that bring the 132 units between the pressure limits down to one pressure.
constexpr int kMaxVolumeBisections = 80;
constexpr double kOnePressure = 1e-10;  // in ln P, as the bracket ends of one pressure
// Doubling steps from 1 bar pass any pair of finite limits within this many trials.
constexpr int kMaxBracketSteps = 12;

// The given volume's miss (system volume less the given one) of a fresh equilibrium at ln P = u,
// recorded as a bracket end of its sign; kFailed when the equilibrium fails.
double volume_miss_at(double u, int stage, double final_within = -1.0)
{
    TargetSearchState& s = target_search_state;
    CalculationControl& c = calculation_control;
    s.trial_value = u;
    apply_trial_value();
    solve_search_trial(kStartFresh);
    if (c.calculation_code.failed()) return kFailed;
    c.calculation_code = kCalcDone;
    s.stage_values[stage] = evaluate_trial(final_within);
    record_trial_in_bracket(stage);
    return s.stage_values[stage];
}

// A trial below the given volume and one above it, in `below` and `above` (ln P): the ends the
// first search left, else trials from 1 bar outwards in steps that double, towards the pressures
// whose volume is on the other side. Unreached when a limit's equilibrium is still on the start's
// side, failed when a failed equilibrium or too many steps come first.
enum class VolumeBracket { found, unreached, failed };
VolumeBracket bracket_given_volume(const SearchRange& range, double& below, double& above)
{
    const TargetSearchState& s = target_search_state;
    if (s.negative_value < 0.0 && s.negative_value != kFailed && s.positive_value > 0.0 && s.positive_value != kFailed) {
        below = s.negative_point;
        above = s.positive_point;
        const double f_below = volume_miss_at(below, 1);
        if (f_below == kFailed) return VolumeBracket::failed;
        const double f_above = f_below < 0.0 ? volume_miss_at(above, 3) : 0.0;
        if (f_above == kFailed) return VolumeBracket::failed;
        if (f_below < 0.0 && f_above > 0.0) return VolumeBracket::found;
        // The ends were continued trials, which may hold a state fresh ones do not reach (a
        // quadruplet melt's nearly even basins, whose gas amounts differ by 0.3 %): fresh trials
        // there keep one sign, and the bracket is searched again by fresh trials alone.
    }
    // Limits at or below 0 have no logarithm to step towards.
    if (!std::isfinite(range.lower) || !std::isfinite(range.upper)) return VolumeBracket::failed;
    const double start = std::min(std::max(0.0, range.lower), range.upper);
    const double f_start = volume_miss_at(start, 1);
    if (f_start == kFailed || !std::isfinite(f_start)) return VolumeBracket::failed;
    // The volume falls as the pressure rises.
    double step = f_start < 0.0 ? -1.0 : 1.0;
    double u = start;
    double f = f_start;
    for (int i = 0; (f < 0.0) == (f_start < 0.0); ++i) {
        if (u == range.lower || u == range.upper) return VolumeBracket::unreached;
        if (i == kMaxBracketSteps) return VolumeBracket::failed;
        u = std::min(std::max(start + step, range.lower), range.upper);
        f = volume_miss_at(u, 3);
        if (f == kFailed || !std::isfinite(f)) return VolumeBracket::failed;
        step *= 2.0;
    }
    below = f_start < 0.0 ? start : u;
    above = f_start < 0.0 ? u : start;
    return VolumeBracket::found;
}

// Halves ln P between a trial below the given volume and one above it, keeping the trial of each
// sign; ends on a trial that meets the volume, or on ends at one pressure, whose amounts are
// mixed to fill it (a gas beside condensed phases at their own pressure, whose amount the
// minimiser resolves no finer than its tolerance). False, with the code as the first search left
// it and the pressure it left, when an equilibrium fails; with kCalcNoSolution when a limit's
// equilibrium misses the volume on the side of the start's, or when the ends close on one
// pressure and no mixture of them fills the volume.
bool bisect_given_volume()
{
    CalculationControl& c = calculation_control;
    const CalculationCode code = c.calculation_code;
    const double pressure = c.pressure;
    const SearchRange range = search_range(TargetVariable::pressure);
    const double met = kGivenVolumeMetShare * std::fabs(c.target_value);
    double below = 0.0;
    double above = 0.0;
    const VolumeBracket bracket = range.code == kCalcDone ? bracket_given_volume(range, below, above) : VolumeBracket::failed;
    bool found = bracket == VolumeBracket::found;
    for (int i = 0; found && i < kMaxVolumeBisections && std::fabs(below - above) >= kOnePressure; ++i) {
        const double u = 0.5 * (below + above);
        const double f = volume_miss_at(u, 3, met);
        if (f == kFailed) {
            found = false;
        } else if (std::fabs(f) <= met) {
            c.calculation_code = kCalcDone;
            return true;
        } else {
            (f < 0.0 ? below : above) = u;
        }
    }
    bool unreached = bracket == VolumeBracket::unreached;
    if (found && std::fabs(below - above) < kOnePressure) {
        if (settle_between_ends() && c.calculation_code == kCalcDone) return true;
        // The volume jumps across the given one at this pressure and no state between fills it.
        unreached = !c.calculation_code.failed();
    }
    c.calculation_code = unreached ? kCalcNoSolution : code;
    c.pressure = pressure;
    return false;
}

// Where the volume never rises with the pressure, a limit's volume on the far side of the given
// one puts every pressure there: the lower limit's volume short of it, or the upper limit's
// beyond it.
bool limit_misses_volume()
{
    const TargetSearchState& s = target_search_state;
    return s.miss_at_lower_limit < 0.0 || s.miss_at_upper_limit > 0.0;
}

// Where the volume never rises with the pressure: whether the given volume exceeds a bound on
// the volume of every state of the incoming amounts at the lowest pressure, and so at every
// pressure within the limits. Unless the state solved before holds the incoming amounts, the
// search's first trial is still solved, so that amounts no equilibrium holds fail as they do
// there. The pressure is left as it was.
bool beyond_every_state(bool balanced)
{
    CalculationControl& c = calculation_control;
    TargetSearchState& s = target_search_state;
    const SearchRange range = search_range(TargetVariable::pressure);
    if (range.code != kCalcDone || !std::isfinite(range.lower) || !std::isfinite(range.upper)) return false;
    std::array<double, kMaxComponents> incoming{};
    for (int k = 1; k <= system_counts.component_count && k <= kMaxComponents; ++k) {
        double sum = 0.0;
        for (int i = 1; i <= condition_list.condition_count; ++i) {
            if (!is_amount_condition(i)) continue;
            sum += internal_amount(condition_list.slot[i], condition_list.saved_value[i]) * basis_stoichiometry(k, condition_list.slot[i]);
        }
        incoming[static_cast<std::size_t>(k - 1)] = sum;
    }
    if (!(c.target_value > volume_bound(default_model_records(), c.temperature, std::exp(range.lower), incoming.data()))) {
        return false;
    }
    if (balanced) return true;
    const double pressure = c.pressure;
    s.lower_limit = range.lower;
    s.upper_limit = range.upper;
    s.step = range.step;
    // The first trial of target_search_in_limits.
    double first = current_search_value(TargetVariable::pressure);
    if (first > range.upper - range.step) {
        first = range.upper - range.step;
    } else if (first <= range.lower) {
        first = range.lower;
    }
    const double miss = volume_miss_at(first, 1);
    c.pressure = pressure;
    const bool out_of_reach = miss < 0.0 && miss != kFailed;
    if (!out_of_reach) c.calculation_code = kCalcDone;
    return out_of_reach;
}

// Where the volume never rises with the pressure and the state solved before is short of the
// given volume, the search can only descend; an equilibrium at the lowest pressure still short of
// it puts every pressure there, known after that one trial instead of a descent through the range
// (each trial with its search below the plane). Otherwise the state is put back as it was, so the
// search runs as without the probe. The pressure is left as it was.
bool short_at_lowest_pressure()
{
    CalculationControl& c = calculation_control;
    TargetSearchState& s = target_search_state;
    const SearchRange range = search_range(TargetVariable::pressure);
    if (range.code != kCalcDone || !std::isfinite(range.lower) || !std::isfinite(range.upper)) return false;
    SolverSnapshot& kept = snapshot_work.formation_end;
    take(kept);
    const TargetSearchState search = s;
    const SettledSearches settled = snapshot_work.settled;
    const double pressure = c.pressure;
    s.lower_limit = range.lower;
    s.upper_limit = range.upper;
    s.step = range.step;
    const double miss = volume_miss_at(range.lower, 1);
    c.pressure = pressure;
    if (miss < 0.0 && miss != kFailed) return true;
    restore(kept);
    s = search;
    snapshot_work.settled = settled;
    return false;
}

}  // namespace

void search_constant_volume_pressure(GivenVolumeBefore before)
{
    CalculationControl& control = calculation_control;
    TargetSearchState& s = target_search_state;
    const TargetVariable variable = control.target_variable;
    ++control.input_mode.search_levels;
    control.target_variable = TargetVariable::pressure;
    control.target_value = control.volume;
    control.volume = 0.0;
    s.miss_at_lower_limit = 0.0;
    s.miss_at_upper_limit = 0.0;
    // Trials at given pressures are another problem than any solve before them that used up its
    // evaluations (a given-volume solve, the pressure following the gas; a map's earlier trial
    // and its search), so every search starts with evaluations of its own. Left set, one failed
    // search failed each later trial of a map at once.
    iteration_work.evaluations_exhausted = false;
    const bool falls =
        before != GivenVolumeBefore::unsolved && volume_never_rises_with_pressure(default_model_records(), control.temperature);
    // After a failed plain solve the side of the start is unknown, and the probe is tried anyway.
    const bool short_before = before == GivenVolumeBefore::failed ||
                              (control.total_volume >= 0.0 && control.total_volume < control.target_value);
    if (falls && beyond_every_state(before == GivenVolumeBefore::balanced)) {
        control.calculation_code = kCalcNoSolution;
    } else if (falls && short_before && short_at_lowest_pressure()) {
        control.calculation_code = kCalcNoSolution;
    } else {
        target_search_in_limits();
        const bool met = std::fabs(control.total_volume - control.target_value) <= kGivenVolumeTolerance * control.target_value;
        if (control.calculation_code != kCalcDone || !met) {
            if (falls && limit_misses_volume()) {
                control.calculation_code = kCalcNoSolution;
            } else {
                bisect_given_volume();
            }
        }
    }
    // The search stops on a bracket; a state whose volume is not the given one (the volume jumps
    // between the bracket ends within one set of phases) is no answer.
    if (control.calculation_code == kCalcDone &&
        !(std::fabs(control.total_volume - control.target_value) <= kGivenVolumeTolerance * control.target_value)) {
        control.calculation_code = kCalcVolumeFailed;
    }
    --control.input_mode.search_levels;
    control.target_variable = variable;
    control.volume = control.target_value;
}

}  // namespace qv
