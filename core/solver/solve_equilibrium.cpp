// Conditions into component rows, then the minimiser and the result quantities.
#include "solver/solve_equilibrium.hpp"

#include <algorithm>
#include <cmath>

#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "models/magnetic.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/pressure_concavity.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/composition_span.hpp"
#include "solver/results/absent_copy_activities.hpp"
#include "solver/results/absent_quadruplet_starts.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/results/phase_composition_results.hpp"
#include "solver/shared/reset_phase_factors.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/start/composition_ranges.hpp"
#include "solver/start/copy_component_matrix.hpp"
#include "solver/start/remove_out_of_range_phases.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/minimise_gibbs_energy.hpp"
#include "solver/results/balance_free_rows.hpp"
#include "solver/results/polish_converged_state.hpp"
#include "solver/assemblage/sum_phase_amount.hpp"
#include "solver/settle_lowest_state.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/solver_snapshot.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/target_search_state.hpp"

namespace qv {

namespace {

constexpr double kFaraday = 96485.3365;    // C/mol
constexpr double kLn10 = 2.30258509299405;
constexpr double kSmallestCondition = 1e-61;  // mol; smaller incoming amounts count as 0


// The activity and the potential reported for a constituent of a magnetic phase are relative to
// the constituent with its own magnetic term: a condition on them means the same.
double reported_magnetic_term(int slot, double t)
{
    const int g = group_of(slot);
    if (g < system_counts.first_phase || g > system_counts.mixture_phase_count || !is_magnetic_phase(g) ||
        slot > last_species_constituent(g)) {
        return 0.0;
    }
    return compute_constituent_magnetic(default_model_records(), g, slot, t).gibbs;
}

// Potential condition as mu/RT, a natural logarithm of an activity.
double internal_potential(ConditionKind kind, int slot, double v)
{
    const double t = calculation_control.temperature;
    const double r = evaluation_state.gas_constant;
    if (kind == ConditionKind::potential) {
        v = v * user_to_internal(UnitKind::energy) / (t * r) + reported_magnetic_term(slot, t);
    } else if (kind == ConditionKind::activity) {
        v = std::log(v) + reported_magnetic_term(slot, t);
    } else if (slot == phase_model_extras.electron_constituent && slot != 0) {
        v = v * kFaraday / (t * r);  // an electric potential in volts
    } else {
        v = v * kLn10;
    }
    const double per_site = per_site_factor(slot);
    if (per_site != 1.0) return v * per_site;
    const int g = group_of(slot);
    if (scales_condition_amounts(g) && slot <= last_species_constituent(g)) v /= species_table.charge[slot];
    return v;
}

void convert_conditions()
{
    ConditionList& c = condition_list;
    AssemblageState& s = assemblage_state;
    int& npot = calculation_control.potential_condition_count;
    npot = 0;
    for (int i = 1; i <= c.condition_count; ++i) {
        const int slot = c.slot[i];
        const double v = c.saved_value[i];
        if (is_amount_condition(i)) {
            const double internal = internal_amount(slot, v);
            c.internal_value[i] = internal;
            if (internal != 0.0 && std::fabs(internal) < kSmallestCondition) {
                c.saved_value[i] = 0.0;
                c.internal_value[i] = 0.0;
            }
        } else {
            // Capacity of the potential list: more than the components is refused below anyway.
            if (npot < kMaxComponents) s.potential_conditions[npot + 1] = i;
            ++npot;
            c.internal_value[i] = internal_potential(c.kind[i], slot, v);
        }
    }
}

}  // namespace

// Whether the amounts the minimiser left hold the incoming amounts in its final rows: a
// continued start keeps the previous amounts, and a minimiser that stops on them has not
// balanced the new totals; nor has one that ended on an exit other than convergence. The
// tolerance only tells such a state from a converged one.
bool free_rows_balanced()
{
    const AssemblageState& s = assemblage_state;
    const EquilibriumResults& r = equilibrium_results;
    const int first_group = system_counts.first_phase;
    const int last_group = last_phase_group();
    if (first_group > last_group) return true;
    double scale = 0.0;
    for (int k = s.first_free_row; k <= s.row_count; ++k) scale += std::fabs(condition_row_total(k));
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        double held = 0.0;
        for (int j = phase_table.first_constituent[first_group]; j <= phase_table.last_constituent[last_group]; ++j) {
            held += r.species_amount[j] * s.row_stoichiometry(k, j);
        }
        if (!(std::fabs(held - condition_row_total(k)) <= 1e-6 * scale)) return false;
    }
    return true;
}

namespace {

// The fluid equation of state, and the water model of an aqueous solvent, may go unsolved at a
// point of the property stencil, which fails the calculation: a system with such a phase forms
// its properties at once, so that the calculation reports it.
bool has_equation_of_state_phase()
{
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        const ModelKind kind = model_kind(p);
        if (kind.is_plain(ModelFamily::idbs) || uses_water_model(p)) return true;
    }
    return false;
}

// Relative distance from a face of the feasible compositions at which a calculation on it is
// solved: far below the balance a converged state keeps (1e-9 of the totals), far above rounding.
constexpr double kFaceDistance = 1e-10;
// The state on the face holds the G of its neighbour to this share of the terms of G.
constexpr double kFaceGibbsTolerance = 1e-8;
// Agreement, in RT, of the potentials the state on the face fixes itself with its neighbour's.
constexpr double kFacePotentialAgreement = 1e-2;

// Incoming amounts that no non-negative amounts of the species hold, by far more than a
// neighbour's offset: a component total of one sign that every species holds with the other sign
// or not at all. No neighbour of a face holds them either, so none is tried.
bool totals_beyond_every_species()
{
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    // Totals near the top of the double range would overflow their sum.
    const int exponent = scaling_exponent(total, system_counts.component_count);
    double scale = 0.0;
    for (int m = 1; m <= system_counts.component_count; ++m) scale += std::ldexp(std::fabs(total[m]), -exponent);
    for (int m = 1; m <= system_counts.component_count; ++m) {
        if (!(std::ldexp(std::fabs(total[m]), -exponent) > 1e-4 * scale)) continue;
        bool held = false;
        for (int j = 1; j <= system_counts.species_count && !held; ++j) held = basis_stoichiometry(m, j) * total[m] > 0.0;
        if (!held) return true;
    }
    return false;
}

// Whether some component's incoming total is exactly 0: the amounts lie on a face.
bool some_component_total_zero()
{
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    for (int m = 1; m <= system_counts.component_count; ++m) {
        if (total[m] == 0.0) return true;
    }
    return false;
}

// A plain calculation of incoming amounts: solved beside a face, as are the trials below.
bool face_retry_allowed()
{
    return calculation_control.potential_condition_count == 0 && calculation_control.plain();
}

// The first solve of a given volume, the pressure following the gas, converged on a face with a
// potential open: solved there alone it misses what the plain equilibrium holds beside it (on the
// join of AX and BX the melt alone, with the X2 gas lost, so that the pressure search started from
// no gas). A failed solve is handed to the pressure search, whose trials are solved beside the
// face; a component at 0 is left to it as there.
bool given_volume_face_retry_allowed()
{
    const CalculationControl& c = calculation_control;
    return c.potential_condition_count == 0 && c.volume > 0.0 && c.target.is(TargetKind::none) &&
           c.target_variable == TargetVariable::none && !c.input_mode.searching() && !some_component_total_zero();
}

// A trial of a property, activity or fraction target searched in temperature or pressure: its
// value is that of the plain equilibrium at the trial's value, which on a face only the
// calculations beside it reach. Solved on the face alone, the trials can miss a phase all along
// the search (a gas beside a quadruplet melt, 130 J of G at 1500 K) and meet the target far from
// the state it came from, or on a state without the constituent at all.
bool trial_face_retry_allowed()
{
    const CalculationControl& c = calculation_control;
    // A given volume's pressure search likewise: each trial stands for the plain equilibrium at
    // its pressure. On the join of two compounds the melt alone holds the amounts with the X
    // potential open, and the gas beside it (6e-4 mol at 0.66 bar) was missed by every fresh
    // trial above 5e-4 bar: the volume seemed to jump from the gas's to none, and the search
    // failed where V(P) is smooth. A component at 0 is left to the plain calculation at the
    // pressure found, which gives its potential; a trial beside it would report the neighbour's
    // traces of that component.
    if (c.potential_condition_count == 0 && c.input_mode.search_levels == 1 && c.volume <= 0.0 &&
        c.target_variable == TargetVariable::pressure && c.target.is(TargetKind::none)) {
        return !some_component_total_zero();
    }
    if (c.potential_condition_count != 0 || c.volume > 0.0 || c.input_mode.searching()) return false;
    const bool state_variable = c.target_variable == TargetVariable::temperature || c.target_variable == TargetVariable::pressure;
    if (state_variable && (c.target.is_property() || c.target.is_constituent_target())) return true;
    // A map's ends and trials likewise: each record is the plain equilibrium at its value.
    const bool map = c.target.is(TargetKind::map_end_points) || c.target.is(TargetKind::boundary_search);
    return map && (state_variable || c.target_variable == TargetVariable::amounts);
}

// A trial of a formation target (activity 1, no amount) searched in temperature or pressure that
// fails on a face: with the phase held out, the other phases may hold such amounts (a component
// at 0) in no trial assemblage, as a plain calculation there fails before it turns to the
// calculations beside the face. Its value is the held-out phase's activity in the limit those
// reach.
bool formation_trial_face_retry_allowed()
{
    const CalculationControl& c = calculation_control;
    if (c.potential_condition_count != 0 || c.volume > 0.0 || c.input_mode.searching()) return false;
    const bool state_variable = c.target_variable == TargetVariable::temperature || c.target_variable == TargetVariable::pressure;
    return state_variable && c.target.is(TargetKind::formation) && c.target_value == 0.0;
}

// A trial of an activity target on amounts with a component at 0: the constituents of that
// component take their activities from its potential as it comes in, as the plain equilibrium at
// the trial's value reports them. Without it they read as absent at every trial, and the search
// found no crossing where the plain activity passes the target.
bool activity_trial_with_absent_component()
{
    return trial_face_retry_allowed() && calculation_control.target.is(TargetKind::relative_activity) &&
           some_component_total_zero();
}

// Whether the lowest-state test is sound for this solve, and the mixture phases it leaves out.
// Every solve is tested where the phases it holds out are known: a plain one, a trial of a target
// over a property of the system or of a phase, or over a constituent's activity or fraction, the
// pressure search of a given volume and the trials of a map, full or restricted to its near
// side (the phases outside it are measured, not admitted: they are left out). A formation
// target holds its phase out at activity 1 by design: that phase and its copies are left out.
// Not tested: a precipitation target's trials (the target phase alone, the rest measured). A
// given volume's state is tested where the pressure is searched again when the lower state no
// longer fills the volume: a plain calculation, a target's trial in temperature (a formation
// target's in an amount too) and a map's ends and trials over the temperature, the volume or the
// amounts.
bool lowest_state_test_applies(OneBased<bool, kMaxPhases>& left_out)
{
    const CalculationControl& c = calculation_control;
    const TargetKind kind = c.target.kind;
    const SystemCounts& n = system_counts;
    for (int p = 1; p <= kMaxPhases; ++p) left_out[p] = false;
    const bool searched_again = given_volume_target_trial() || given_volume_map_trial();
    if (c.volume > 0.0 && (c.target_variable != TargetVariable::none || kind != TargetKind::none) && !searched_again) {
        return false;
    }
    if (kind == TargetKind::none || kind == TargetKind::map_end_points) return true;
    if (kind == TargetKind::system_property) return true;
    if (kind == TargetKind::boundary_search) {
        // As the start of a map step marks them: outside the near side's set and not taken on.
        for (int p = n.first_phase; p <= n.mixture_phase_count && p <= kMaxPhases; ++p) {
            left_out[p] = !target_search_state.stable_previous[p] && minimiser_work.phase_mark[p] != RestartMark::may_restart;
        }
        return true;
    }
    if (kind == TargetKind::formation) {
        const int t = c.target_index;
        if (c.target_value == 0.0 && t >= n.first_phase && t <= n.mixture_phase_count) {
            left_out[t] = true;
            for (int e = 1; e <= phase_copy_table.copy_count[t]; ++e) left_out[phase_copy_table.copy_list(t, e)] = true;
        }
        return true;
    }
    return c.target.is_constituent_target() || kind == TargetKind::phase_property;
}

// Whether the converged assemblage fixes every row potential: no open row, none left at the
// undetermined or the absent-component marker.
bool row_potentials_determined()
{
    const AssemblageState& s = assemblage_state;
    if (s.determined_rows < s.row_count || s.merged_rows > 0) return false;
    for (int k = 1; k <= s.row_count; ++k) {
        const double pi = linear_solver_work.solution[k];
        if (!(std::fabs(pi) < kHuge) || pi == kSmallestKept) return false;
    }
    return true;
}

// The system components' potentials from the minimiser's row potentials, for those whose rows
// all carry a value: a row left undetermined (1e75) or marking an absent component (1e-75), or a
// component in no row (one with amount 0), has none; nor has one along a merged row's direction.
void minimiser_potentials(OneBased<double, kMaxComponents>& mu, OneBased<bool, kMaxComponents>& set)
{
    const AssemblageState& s = assemblage_state;
    for (int m = 1; m <= system_counts.component_count; ++m) {
        const int slot = system_counts.first_component_slot + m - 1;
        mu[m] = 0.0;
        bool in_rows = false;
        bool valid = !s.open_component[m];
        for (int k = 1; k <= s.row_count; ++k) {
            const double a = s.row_stoichiometry(k, slot);
            if (a == 0.0) continue;
            const double pi = linear_solver_work.solution[k];
            in_rows = true;
            valid = valid && std::isfinite(pi) && std::fabs(pi) < kHuge && pi != kSmallestKept;
            mu[m] += a * pi;
        }
        set[m] = in_rows && valid;
    }
}

void record_minimiser_potentials()
{
    EquilibriumResults& r = equilibrium_results;
    minimiser_potentials(r.minimiser_potential, r.minimiser_potential_set);
}

void clear_minimiser_potentials()
{
    for (int m = 1; m <= kMaxComponents; ++m) equilibrium_results.minimiser_potential_set[m] = false;
}

// The activities of the absent pure phases at the recorded potentials: the state on the face
// left them at its own point of the undetermined direction, and those of a component with
// amount 0 (not eliminated) at none, when `of_absent_components`.
void absent_pure_activities_from_recorded_potentials(bool of_absent_components = false)
{
    EquilibriumResults& r = equilibrium_results;
    const int components = system_counts.component_count;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (r.species_amount[j] != 0.0) continue;
        double v = -r.standard_potential[j];
        bool known = true;
        bool absent_component = false;
        for (int c = 1; c <= components; ++c) {
            const double a = basis_stoichiometry(c, j);
            if (a == 0.0) continue;
            known = known && r.minimiser_potential_set[c];
            absent_component = absent_component || total[c] == 0.0;
            v += a * r.minimiser_potential[c];
        }
        const bool open = of_absent_components ? absent_component && !is_eliminated(j) : r.ln_activity[j] != -kLnHuge;
        if (known && open) r.ln_activity[j] = v;
    }
}

// Whether a present mixture phase can dissolve component m: its potential then falls without
// bound as m comes in (RT ln of its fraction there), and the potential recorded a hair beside
// the face, finite, is no limit.
bool dissolves_in_a_present_mixture(int m)
{
    const EquilibriumResults& r = equilibrium_results;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!(r.phase_amount[p] > 0.0)) continue;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_model_constituent[p]; ++j) {
            if (!is_eliminated(j) && basis_stoichiometry(m, j) != 0.0) return true;
        }
    }
    return false;
}

// Whether a pure constituent holding component m stands at activity 1 on the recorded plane: the
// phase a trace of m forms, which fixes m's potential as it comes in.
constexpr double kFormingPureLnActivity = -1e-6;

bool forms_a_pure_phase(int m)
{
    const EquilibriumResults& r = equilibrium_results;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (is_eliminated(j) || basis_stoichiometry(m, j) == 0.0) continue;
        double v = -r.standard_potential[j];
        for (int c = 1; c <= system_counts.component_count; ++c) v += basis_stoichiometry(c, j) * r.minimiser_potential[c];
        if (v >= kFormingPureLnActivity) return true;
    }
    return false;
}

// An absent mixture phase's constituents that hold a component with amount 0 stand on the plane
// of the recorded potentials where a trace of that component forms a pure phase, whose activity
// 1 gives its potential a finite limit as it comes in: the activities the calculations
// approaching the face report, and those the absent pure phases take. Left at no activity, a
// fresh calculation on the face read 0 for the iron end members of an absent spinel where one
// continued from a neighbour read 2.4e-6, the value of every state with a trace of iron. Where a
// present mixture dissolves the component its potential has no finite limit, and where the
// trace forms a mixture its trial composition on the face, without the component, gives that
// phase's activity: its constituents keep no activity.
void absent_mixture_activities_from_recorded_potentials()
{
    EquilibriumResults& r = equilibrium_results;
    const int components = system_counts.component_count;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    for (int c = 1; c <= components; ++c) {
        if (!r.minimiser_potential_set[c]) return;
    }
    OneBased<double, kMaxComponents> limited{};
    bool any = false;
    for (int c = 1; c <= components; ++c) {
        limited[c] = total[c] == 0.0 && !dissolves_in_a_present_mixture(c) && forms_a_pure_phase(c) ? 1.0 : 0.0;
        any = any || limited[c] != 0.0;
    }
    if (!any) return;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (r.phase_amount[p] > 0.0) continue;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_model_constituent[p]; ++j) {
            if (is_eliminated(j) || !holds_component_at_zero(j, total)) continue;
            bool finite = true;
            double v = -r.standard_potential[j];
            for (int c = 1; c <= components; ++c) {
                const double a = basis_stoichiometry(c, j);
                if (a != 0.0 && total[c] == 0.0) finite = finite && limited[c] != 0.0;
                v += a * r.minimiser_potential[c];
            }
            if (finite) r.ln_activity[j] = v;
        }
    }
}

// A minimisation with the given offsets of the system components' amounts, fresh or continued
// from the state the last one left; whether it converged with the amounts balanced.
bool minimise_with_offset(const OneBased<double, kMaxComponents>& offset, bool offset_set, StartMode start_mode)
{
    AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    const int components = system_counts.component_count;
    for (int k = 1; k <= components; ++k) s.face_offset[k] = offset[k];
    s.face_offset_set = offset_set;
    control.calculation_code = kCalcDone;
    if (start_mode == kStartFresh) load_basis_rows();
    for (int k = 1; k <= components; ++k) s.row_value[k] = condition_row_total(k);
    s.first_free_row = 1;
    iteration_work.first_evaluation = solution_evaluations;
    iteration_work.twin_evaluations = 0;
    minimise_gibbs_energy(start_mode);
    const bool converged = !control.calculation_code.failed() && free_rows_balanced();
    for (int k = 1; k <= components; ++k) s.face_offset[k] = 0.0;
    s.face_offset_set = false;
    return converged;
}

// G/RT of the minimiser's state: the amounts times their potentials.
double state_gibbs_energy(double& scale)
{
    const EquilibriumResults& r = equilibrium_results;
    double g = 0.0;
    scale = 0.0;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (!(r.species_amount[j] > 0.0)) continue;
        const double term = r.species_amount[j] * (r.standard_potential[j] + r.ln_activity[j]);
        g += term;
        scale += std::fabs(term);
    }
    return g;
}

// Share of the sum of the totals above which a constituent's amount is more than what the
// minimiser's balance leaves of one the amounts hold at zero (1e-9 of the totals).
constexpr double kHeldShare = 1e-6;
// Distance of the totals from a face, relative to their sum, that counts as on it: far below a
// neighbour's offset, so that a neighbour is still solved as itself.
constexpr double kOnFaceShare = 1e-2 * kFaceDistance;
// Relative distance of the neighbour that gives the potentials of such a face: the balance a
// converged state keeps, down to which the minimiser resolves the traces.
constexpr double kTraceFaceDistance = 1e-9;
// Rounding allowance, relative to a stoichiometry row's length.
constexpr double kStoichiometryRounding = 1e-9;

// Whether the totals lie on a face of what the entered phases can hold along a direction that
// the converged rows fix only through traces: the constituents with amounts span one dimension
// fewer than the components, the totals lie in their span, no entered constituent lies on the
// far side of it, and a mixture phase present in amount holds constituents off it (a quadruplet
// melt alone on the join of its lower-valent salts, the higher-valent ones held at zero). The
// potential along that direction falls as RT ln of the distance from the face, and near it is
// wherever the minimiser's steps left those traces, within its balance. A component with amount
// 0 is left to its own limit.
bool traces_fix_a_face_direction()
{
    const int n = system_counts.component_count;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    double scale = 0.0;
    for (int m = 1; m <= n; ++m) {
        if (total[m] == 0.0) return false;
        scale += std::fabs(total[m]);
    }
    if (n < 2) return false;
    const EquilibriumResults& r = equilibrium_results;
    // An orthonormal basis of the stoichiometries of the constituents with amounts.
    CompositionSpan span;
    span.n = n;
    for (int j = 1; j <= system_counts.species_count && span.rank < n; ++j) {
        if (r.species_amount[j] > kHeldShare * scale) span.add(j, kStoichiometryRounding);
    }
    if (span.rank != n - 1) return false;
    // The direction they leave: the unit vector the farthest from their span, projected out.
    double y[kMaxComponents] = {};
    double best = 0.0;
    for (int k = 0; k < n; ++k) {
        double v[kMaxComponents] = {};
        v[k] = 1.0;
        const double left = span.residual(v);
        if (left <= best) continue;
        best = left;
        for (int m = 0; m < n; ++m) y[m] = v[m] / left;
    }
    double off = 0.0;
    for (int m = 0; m < n; ++m) off += y[m] * total[m + 1];
    if (!(std::fabs(off) <= kOnFaceShare * scale)) return false;
    bool above = false;
    bool below = false;
    bool traced = false;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (is_eliminated(j)) continue;
        double side = 0.0;
        double length = 0.0;
        for (int m = 0; m < n; ++m) {
            const double a = basis_stoichiometry(m + 1, j);
            side += y[m] * a;
            length += a * a;
        }
        const double rounding = kStoichiometryRounding * std::sqrt(length);
        above = above || side > rounding;
        below = below || side < -rounding;
        if (above && below) return false;
        const int g = group_of(j);
        if (std::fabs(side) > rounding && g >= system_counts.first_phase && g <= system_counts.mixture_phase_count) {
            traced = traced || r.phase_amount[g] > kHeldShare * scale;
        }
    }
    return traced;
}

// Offset m of the neighbours tried in turn: component m's amount a hair towards zero, or raised a
// hair from zero.
void neighbour_offset(int m, const OneBased<double, kMaxComponents>& total, double scale,
                      OneBased<double, kMaxComponents>& offset, double distance = kFaceDistance)
{
    for (int k = 1; k <= system_counts.component_count; ++k) offset[k] = 0.0;
    if (m > 0) offset[m] = total[m] != 0.0 ? -distance * total[m] : distance * scale;
}

// Relative distances from the face of the fresh starts that walk in to kFaceDistance when the
// fresh start there fails, and the ratio of the steps inwards: a phase whose constituents off the
// face keep amounts of the square of the distance (quadruplets of two cations that leave on the
// face) is solved fresh only further out, and continued from there. A walk that stops short may
// end at the last distance it reached when that is within kFaceNear, inside the balance any
// converged state keeps (1e-9 of the totals).
constexpr double kFaceApproach[] = {1e-9, 1e-8, 1e-6};
constexpr double kFaceWalkRatio = 3.0;
constexpr double kFaceNear = 4e-10;

// Walks neighbour m in from a fresh start at distance `start` towards `end`, each step continued
// from the last or else fresh; the last distance reached (0: not even the start).
double walk_to_face(int m, const OneBased<double, kMaxComponents>& total, double scale, OneBased<double, kMaxComponents>& offset,
                    double start, double end)
{
    neighbour_offset(m, total, scale, offset, start);
    if (!minimise_with_offset(offset, true, kStartFresh)) return 0.0;
    double reached = start;
    while (reached > end) {
        const double distance = std::max(reached / kFaceWalkRatio, end);
        neighbour_offset(m, total, scale, offset, distance);
        if (!minimise_with_offset(offset, true, kStartContinue) && !minimise_with_offset(offset, true, kStartFresh)) break;
        reached = distance;
    }
    return reached;
}

// The neighbour's converged state searched for a lower one, as a converged state on the given
// amounts is: the state on the face is continued from it, and takes its basin. A search that
// leaves a composition below the plane keeps the lowest state it reached, as before it.
bool settled_beside(const OneBased<double, kMaxComponents>& offset)
{
    AssemblageState& s = assemblage_state;
    const int components = system_counts.component_count;
    for (int k = 1; k <= components; ++k) s.face_offset[k] = offset[k];
    s.face_offset_set = true;
    // A map's trial restricted to its near side leaves the phases outside it out here too.
    OneBased<bool, kMaxPhases> left_out{};
    if (lowest_state_test_applies(left_out)) settle_lowest_state(left_out, false);
    if (calculation_control.calculation_code == kCalcNotObtained) calculation_control.calculation_code = kCalcDone;
    for (int k = 1; k <= components; ++k) s.face_offset[k] = 0.0;
    s.face_offset_set = false;
    return true;
}

// The neighbour m at kFaceDistance (or within kFaceNear): fresh, or walked in from further out.
bool minimise_neighbour(int m, const OneBased<double, kMaxComponents>& total, double scale,
                        OneBased<double, kMaxComponents>& offset, double distance = kFaceDistance)
{
    neighbour_offset(m, total, scale, offset, distance);
    if (minimise_with_offset(offset, true, kStartFresh)) return settled_beside(offset);
    for (double start : kFaceApproach) {
        if (start < distance) continue;
        const double reached = walk_to_face(m, total, scale, offset, start, distance);
        if (reached == distance) return settled_beside(offset);
        // The step beyond failed and left no state: the same walk again, to where it got.
        if (distance == kFaceDistance && reached > 0.0 && reached <= kFaceNear) {
            return walk_to_face(m, total, scale, offset, start, reached) == reached && settled_beside(offset);
        }
    }
    return false;
}

// Amounts on a face that no neighbour reaches, since no phase holds a little more of any one
// component (a compound alone with its components, the other phases out): the constituents able
// to take part hold some rows only in fixed proportion to others, and the totals keep it. Those
// rows are merged into the others and the reduced system is solved, its lowest state settled;
// the potentials along the merged direction stay open. Whether it converged so.
bool solve_with_merged_rows()
{
    AssemblageState& s = assemblage_state;
    const OneBased<double, kMaxComponents> none{};
    s.merge_dependent_rows = true;
    const bool converged = minimise_with_offset(none, false, kStartFresh) && s.merged_rows > 0 && settled_beside(none) &&
                           !calculation_control.calculation_code.failed() && free_rows_balanced();
    s.merge_dependent_rows = false;
    return converged;
}

// A neighbour raised along a component with amount 0 holds a trace of it, which the amounts given
// do not: reported for them, its constituents that hold such a component are cleared, so that
// the component's balance is exact, and the other rows closed again to rounding.
constexpr double kClearedShare = 1e-9;

void clear_absent_component_traces(const OneBased<double, kMaxComponents>& total)
{
    EquilibriumResults& r = equilibrium_results;
    const auto holds_absent = [&](int j) { return holds_component_at_zero(j, total); };
    // Where such traces are more than a hair of a mixture phase, clearing them would move the
    // rest of it off the plane (a trace phase made of the absent component): kept as solved.
    OneBased<double, kMaxPhases> share{};
    for (int j = 1; j <= system_counts.species_count; ++j) {
        const int p = solver::phase_of_species(j);
        if (r.species_amount[j] != 0.0 && p <= system_counts.mixture_phase_count && holds_absent(j)) share[p] += r.species_amount[j];
    }
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (share[p] > kClearedShare * r.phase_amount[p]) return;
    }
    bool cleared = false;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (r.species_amount[j] == 0.0 || !holds_absent(j)) continue;
        r.species_amount[j] = 0.0;
        r.remembered_amount[j] = 0.0;
        cleared = true;
    }
    if (!cleared) return;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (r.phase_amount[p] > 0.0) sum_phase_amount(p);
    }
    (void)balance_free_rows(0.0);
}

// Whether the potentials the state's rows fix agree with those recorded. Where the potential
// along the face's direction has no finite limit though entered constituents lie on both sides of
// it, the state on the face holds the neighbour's G but its traces sit on a plane of their own,
// several RT from the neighbour's along that direction: reported with the neighbour's potentials,
// its present constituents would lie off them.
bool own_potentials_fit_recorded()
{
    const EquilibriumResults& r = equilibrium_results;
    OneBased<double, kMaxComponents> mu{};
    OneBased<bool, kMaxComponents> set{};
    minimiser_potentials(mu, set);
    for (int m = 1; m <= system_counts.component_count; ++m) {
        if (set[m] != r.minimiser_potential_set[m]) return false;
        if (set[m] && !(std::fabs(mu[m] - r.minimiser_potential[m]) <= kFacePotentialAgreement)) return false;
    }
    return true;
}

// On a face of what the phases can hold (a compound's own composition, a join, an end member, a
// component with amount 0) some component potential has no finite value: every trial assemblage may
// fail, or the one that converges leaves a potential open, which the absent phases then contradict.
// The calculations beside the face succeed with every potential fixed, and G is continuous there.
// The neighbours are tried in turn; the first that converges with its potentials fixed gives the
// reported potentials, the limit of the calculations approaching the face. The state reported is
// the one on the face continued from that neighbour when it holds the neighbour's G and, where its
// rows fix them, potentials; otherwise the neighbour's (its amounts miss the given ones by 1e-10 to
// 4e-10 of them, within the balance any converged state keeps). On a face whose direction only
// traces fix, which has no finite limit, both are those of the neighbour at 1e-9, where the
// minimiser still resolves them. Without such a neighbour: the first that converged at all, or the
// calculation on the face as it was. Returns whether the potentials are recorded.
bool solve_beside_the_face(CalculationCode failure, OneBased<double, kMaxComponents>& used)
{
    const bool failed = failure.failed();
    const int components = system_counts.component_count;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    double scale = 0.0;
    for (int m = 1; m <= components; ++m) scale += std::fabs(total[m]);
    OneBased<double, kMaxComponents> offset{};
    int first_converged = 0;
    for (int m = 1; m <= components && scale > 0.0; ++m) {
        if (!minimise_neighbour(m, total, scale, offset)) continue;
        if (!row_potentials_determined()) {
            if (first_converged == 0) first_converged = m;
            continue;
        }
        // Where only traces fix a direction of the face, the neighbour at kFaceDistance lies within
        // the minimiser's balance, and that direction's potential is where its steps left the
        // traces: the neighbour at the balance's own distance gives the potentials, and its state
        // is reported (no potentials fit the traces a state on the face keeps).
        const bool traced = traces_fix_a_face_direction();
        if (traced && !(minimise_neighbour(m, total, scale, offset, kTraceFaceDistance) && row_potentials_determined())) {
            if (!(minimise_neighbour(m, total, scale, offset) && row_potentials_determined())) {
                if (first_converged == 0) first_converged = m;
                continue;
            }
        }
        record_minimiser_potentials();
        used = offset;
        // At a given volume the neighbour's state stands: continued onto the face, the pressure
        // following the gas drifted from the neighbour's (0.6590 bar for its 0.6595) at nearly
        // twice its cost, and the pressure search that follows starts from the neighbour's.
        if (traced || calculation_control.volume > 0.0) return true;
        double g_scale = 0.0;
        const double g = state_gibbs_energy(g_scale);
        neighbour_offset(0, total, scale, offset);
        double face_scale = 0.0;
        if (minimise_with_offset(offset, false, kStartContinue) &&
            std::fabs(state_gibbs_energy(face_scale) - g) <= kFaceGibbsTolerance * g_scale) {
            // Continued in from the neighbour's lowest state, it may slide back into the other
            // basin on the way: searched again on the amounts given.
            OneBased<bool, kMaxPhases> left_out{};
            if (row_potentials_determined() && lowest_state_test_applies(left_out)) settle_lowest_state(left_out, false);
            if (!row_potentials_determined() || own_potentials_fit_recorded()) {
                absent_pure_activities_from_recorded_potentials();
                return true;
            }
        }
        if (minimise_neighbour(m, total, scale, offset)) {
            if (total[m] == 0.0) clear_absent_component_traces(total);
            return true;
        }
        break;
    }
    if (failed && first_converged == 0) {
        if (!solve_with_merged_rows()) calculation_control.calculation_code = failure;
        return false;
    }
    const int m = failed ? first_converged : 0;
    neighbour_offset(m, total, scale, offset);
    if (!minimise_with_offset(offset, m > 0, kStartFresh) && failed) calculation_control.calculation_code = failure;
    if (m > 0 && total[m] == 0.0) clear_absent_component_traces(total);
    return false;
}

// Relative distance, of the sum of the amounts, by which a component with amount 0 is raised for
// its potential; beside a face whose state and potentials come from a neighbour, a hundredth of
// that neighbour's distance, so that the potentials it fixes barely move. Where raising it alone
// leaves what the phases can hold (the amounts also lie on a face the component would take them
// across), another component is moved towards 0 with it, by this many times that share of its own
// amount.
constexpr double kAbsentRaise = 1e-9;
constexpr double kAbsentBesideRaise = 1e-2 * kFaceDistance;
constexpr double kAbsentCompanion = 10.0;
// Agreement, in RT, of the neighbour's potentials with the state's: a hundredth of RT moves the
// plane under a constituent of the neighbour's trace amounts by far less than it holds.
constexpr double kAbsentAgreement = 1e-2;

// Whether the neighbour's potentials mu fit those recorded for the state: the components with
// amounts agree (else the state lies on a face where they are a limit too, reached from
// elsewhere), and no absent pure phase of an absent component lies below their plane.
bool fits_recorded_potentials(const OneBased<double, kMaxComponents>& total, const OneBased<double, kMaxComponents>& mu)
{
    const EquilibriumResults& r = equilibrium_results;
    const int components = system_counts.component_count;
    for (int m = 1; m <= components; ++m) {
        if (total[m] == 0.0) continue;
        if (!r.minimiser_potential_set[m]) return false;
        if (!(std::fabs(mu[m] - r.minimiser_potential[m]) <= kAbsentAgreement)) return false;
    }
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (r.species_amount[j] != 0.0 || is_eliminated(j)) continue;
        double v = -r.standard_potential[j];
        bool of_absent = false;
        for (int c = 1; c <= components; ++c) {
            const double a = basis_stoichiometry(c, j);
            of_absent = of_absent || (a != 0.0 && total[c] == 0.0);
            v += a * (total[c] == 0.0 ? mu[c] : r.minimiser_potential[c]);
        }
        if (of_absent && v > kAbsentAgreement) return false;
    }
    return true;
}

// The neighbour's potential of an absent component goes with its own potentials of the others,
// which on a face that traces fix (a compound's own composition) differ from the state's by a
// hair: with the state's, a pure constituent of that component may come out above the plane. As
// the component comes in, its potential rises no higher than where the first of them forms, so
// it is lowered to that.
void cap_absent_potentials_at_pure_constituents(const OneBased<double, kMaxComponents>& total)
{
    EquilibriumResults& r = equilibrium_results;
    const int components = system_counts.component_count;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (r.species_amount[j] != 0.0 || is_eliminated(j)) continue;
        int absent = 0;
        bool known = true;
        double rest = r.standard_potential[j];
        for (int c = 1; c <= components && known; ++c) {
            const double a = basis_stoichiometry(c, j);
            if (a == 0.0) continue;
            if (total[c] == 0.0) {
                known = absent == 0 && a > 0.0;
                absent = c;
            } else {
                known = r.minimiser_potential_set[c];
                rest -= a * r.minimiser_potential[c];
            }
        }
        if (!known || absent == 0 || !r.minimiser_potential_set[absent]) continue;
        const double highest = rest / basis_stoichiometry(absent, j);
        if (r.minimiser_potential[absent] > highest) r.minimiser_potential[absent] = highest;
    }
}

// A component with amount 0 is in no row of a state, so the state fixes no potential for it; its
// potential is the limit the calculations approach as it comes in. It is the one of the neighbour
// with the absent components raised a hair from where the potentials were taken (the state
// itself, or the neighbour `base` beside its face): alone first, then with each other component
// in turn moved towards 0; the first that converges with every potential fixed gives theirs. The
// state, and the potentials it recorded, stay as they were; the potentials are
// kept only where they fit those the state fixes.
void record_absent_component_potentials(const OneBased<double, kMaxComponents>& base, double raise)
{
    EquilibriumResults& r = equilibrium_results;
    const int components = system_counts.component_count;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    double scale = 0.0;
    bool missing = false;
    for (int m = 1; m <= components; ++m) {
        scale += std::fabs(total[m]);
        missing = missing || (total[m] == 0.0 && !r.minimiser_potential_set[m]);
    }
    if (!missing || !(scale > 0.0)) return;
    SolverSnapshot& face = snapshot_work.face;
    take(face);
    OneBased<double, kMaxComponents> offset{};
    OneBased<double, kMaxComponents> mu{};
    OneBased<bool, kMaxComponents> set{};
    bool found = false;
    for (int moved = 0; moved <= components && !found; ++moved) {
        if (moved > 0 && total[moved] == 0.0) continue;
        for (int m = 1; m <= components; ++m) offset[m] = base[m] + (total[m] == 0.0 ? raise * scale : 0.0);
        if (moved > 0) offset[moved] -= kAbsentCompanion * raise * total[moved];
        if (!minimise_with_offset(offset, true, kStartFresh) || !row_potentials_determined()) continue;
        minimiser_potentials(mu, set);
        found = true;
        for (int m = 1; m <= components; ++m) found = found && set[m];
    }
    restore(face);
    if (!found || !fits_recorded_potentials(total, mu)) return;
    for (int m = 1; m <= components; ++m) {
        if (total[m] != 0.0) continue;
        r.minimiser_potential[m] = mu[m];
        r.minimiser_potential_set[m] = true;
    }
    cap_absent_potentials_at_pure_constituents(total);
    absent_pure_activities_from_recorded_potentials(true);
}

// Constituents of a present mixture phase that the minimiser dropped below its floor, though the
// plane of the potentials implies amounts for them, are taken up again: the minimisation goes on
// from the state with them at those amounts and held above its floor. A continuation that kept
// them ends lower by about RT times their amounts, far below what the tests of a converged state
// see. The state is kept where it converges no higher.
void take_up_dropped_traces()
{
    OneBased<double, kMaxSlots> implied{};
    if (!implied_dropped_traces(implied)) return;
    SolverSnapshot& before = snapshot_work.face;
    take(before);
    const double g = solved_state_energy();
    EquilibriumResults& r = equilibrium_results;
    IterationWork& w = iteration_work;
    const int species = system_counts.species_count;
    for (int j = 1; j <= species; ++j) {
        if (!(implied[j] > 0.0)) continue;
        r.species_amount[j] = implied[j];
        w.held_as_trace[j] = true;
    }
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (r.phase_amount[p] > 0.0) sum_phase_amount(p);
    }
    if (set_up_rows(kStartContinue)) minimise_gibbs_energy(kStartContinue);
    for (int j = 1; j <= species; ++j) w.held_as_trace[j] = false;
    if (!calculation_control.calculation_code.failed() && solved_state_energy() <= g) return;
    restore(before);
}

// Incoming amounts so large that the minimiser's relative cuts (a total times 1e10) overflow:
// its tests then pass every amount and it spends its whole evaluation budget for nothing.
bool amounts_beyond_the_cuts()
{
    const ConditionList& c = condition_list;
    double sum = 0.0;
    for (int i = 1; i <= c.condition_count; ++i) {
        if (is_amount_condition(i)) sum += std::fabs(c.internal_value[i]);
    }
    return !std::isfinite(sum * 1e10);
}

}  // namespace

bool set_up_rows(StartMode start_mode)
{
    AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    const int components = system_counts.component_count;
    const int npot = control.potential_condition_count;
    if (start_mode == kStartFresh) {
        load_basis_rows();
        if (npot > 0) {
            if (npot >= components) {
                control.calculation_code = kCalcInconsistentInput;
                return false;
            }
            for (int k = 1; k <= npot; ++k) s.basis_species[k] = condition_list.slot[s.potential_conditions[k]];
            copy_component_matrix(npot, components);
            for (int k = 1; k <= components; ++k) {
                if (linear_solver_work.a(k, k) == 0.0) {
                    control.calculation_code = kCalcInconsistentInput;
                    return false;
                }
            }
        }
    }
    // From the given value, not the internal one: a completed minimisation leaves there the amount
    // the potential supplied, and a minimisation started after it (the lowest-state seeds, a
    // neighbour's temperature) would hold that amount as the potential.
    for (int k = 1; k <= npot && k <= kMaxComponents; ++k) {
        const int i = s.potential_conditions[k];
        s.row_value[k] = internal_potential(condition_list.kind[i], condition_list.slot[i], condition_list.saved_value[i]);
    }
    s.first_free_row = npot + 1;
    for (int k = npot + 1; k <= components; ++k) s.row_value[k] = condition_row_total(k);
    return true;
}

double solved_state_energy()
{
    const AssemblageState& s = assemblage_state;
    double g = 0.0;
    // Before any solve the rows are not set up (first_free_row 0): the energy is 0.
    for (int k = std::max(s.first_free_row, 1); k <= s.row_count; ++k) {
        const double mu = linear_solver_work.solution[k];
        if (s.row_value[k] == 0.0 || mu == kSmallestKept) continue;
        g += s.row_value[k] * mu;
    }
    return g;
}

double lower_state_margin()
{
    double moles = 0.0;
    for (int i = 1; i <= condition_list.condition_count; ++i) {
        if (is_amount_condition(i)) moles += std::fabs(condition_list.saved_value[i]);
    }
    return kLowerStateMargin * std::max(moles, 1.0);
}

namespace {

// Excess, in RT, of the held potentials over a pure constituent's energy that counts as forming,
// relative to the size of the terms: far above their rounding.
constexpr double kHeldExcess = 1e-9;

// Whether the held potentials alone fix the potential of a pure condensed constituent that may
// form, above its own energy at every pressure: it then forms without bound, so no state holds
// the conditions, at a given pressure or volume. Its composition lies in the span of the held
// species (the held species itself, a multiple, a combination), on which the rows' other
// potentials have no part. A held potential is relative to its species' standard energy; only
// pure condensed species without a pressure term are read, whose potential then has none either
// (a gas's holds ln P, a mixture constituent's stands on its model's scale). Read from the rows
// of a fresh start, which hold every component with the held species first.
bool held_potential_above_pure_constituent()
{
    const AssemblageState& s = assemblage_state;
    const EquilibriumResults& r = equilibrium_results;
    const ModelRecords& rec = default_model_records();
    const int npot = calculation_control.potential_condition_count;
    const int rows = system_counts.component_count;
    if (npot < 1 || npot > kMaxComponents || npot >= rows) return false;
    OneBased<double, kMaxComponents> held{};
    for (int k = 1; k <= npot; ++k) {
        const int slot = condition_list.slot[s.potential_conditions[k]];
        if (s.basis_species[k] != slot || slot < system_counts.first_condensed_constituent ||
            slot > system_counts.species_count || !standard_energy_pressure_free(rec, slot)) {
            return false;
        }
        held[k] = s.row_value[k] + r.standard_potential[slot];
    }
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        // By status: the constituent codes are classified later in the fresh start.
        if (is_dormant(j) || is_eliminated(j)) continue;
        double size = 0.0;
        for (int k = 1; k <= rows; ++k) size += std::fabs(s.a(j, k));
        bool spanned = size > 0.0;
        for (int k = npot + 1; k <= rows && spanned; ++k) spanned = std::fabs(s.a(j, k)) <= 1e-12 * size;
        if (!spanned) continue;
        const double mu0 = r.standard_potential[j];
        double plane = 0.0;
        double scale = std::max(1.0, std::fabs(mu0));
        for (int k = 1; k <= npot; ++k) {
            plane += s.a(j, k) * held[k];
            scale += std::fabs(s.a(j, k) * held[k]);
        }
        if (std::isfinite(plane) && std::isfinite(mu0) && plane - mu0 > kHeldExcess * scale &&
            standard_energy_pressure_free(rec, j)) {
            return true;
        }
    }
    return false;
}

// Distance (RT) from the plane of the potentials beyond which a converged state with a defect
// phase present, after the polish, is not reported: a tenth of what a result may show.
constexpr double kDefectOffPlane = 1e-6;

void solve_and_report(StartMode start_mode)
{
    AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    // The outcome of this solve only; a code left by an earlier calculation must not end it.
    control.calculation_code = kCalcDone;
    s.potentials_from_neighbour = false;
    // Only a fresh start classifies the constituents, and with them applies the aqueous range rule.
    if (start_mode == kStartContinue && aqueous_range_changed()) start_mode = kStartFresh;
    // The magnetic terms of the conditions take their region at the calculation's temperature.
    evaluation_state.evaluation_temperature = control.temperature;
    convert_conditions();
    if (amounts_beyond_the_cuts()) {
        control.calculation_code = kCalcNotObtained;
        return;
    }

    if (!set_up_rows(start_mode)) return;
    s.first_mapping_step = control.target.is(TargetKind::boundary_search);

    // At a given volume the minimiser would follow the pressure through thousands of steps before
    // its bound ends it; no pressure holds such a state, so the volume fails at once.
    if (start_mode == kStartFresh && control.volume > 0.0 && control.potential_condition_count > 0) {
        evaluation_state.evaluation_pressure = control.pressure;
        evaluation_state.evaluation_temperature = control.temperature;
        (void)compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count);
        if (held_potential_above_pure_constituent()) {
            control.calculation_code = kCalcVolumeFailed;
            clear_minimiser_potentials();
            return;
        }
    }

    iteration_work.given_volume_updates = 0;
    iteration_work.first_evaluation = solution_evaluations;
    iteration_work.moving_update_evaluation = solution_evaluations;
    iteration_work.rest_count = 0;
    iteration_work.pressure_at_rest = false;
    iteration_work.creep_hands_over = given_volume_map_trial();
    iteration_work.last_pressure_move = 0.0;
    iteration_work.creep_updates = 0;
    iteration_work.handed_over = false;
    iteration_work.twin_evaluations = 0;
    minimise_gibbs_energy(start_mode);
    // Fresh and continued alike: a converged state is final only when no mixture phase has a
    // composition below the plane of its potentials.
    OneBased<bool, kMaxPhases> left_out{};
    if (!control.calculation_code.failed() && lowest_state_test_applies(left_out)) {
        // A given volume's state is tested at the pressure it reached; one that moves to a lower
        // state there no longer fills the volume, and the caller searches the pressure again.
        const double volume = control.volume;
        control.volume = 0.0;
        settle_lowest_state(left_out, start_mode == kStartContinue);
        control.volume = volume;
    }
    bool recorded = false;
    OneBased<double, kMaxComponents> beside{};
    const bool face_retry = face_retry_allowed() || trial_face_retry_allowed();
    const bool open_retry = face_retry || given_volume_face_retry_allowed();
    if (open_retry || formation_trial_face_retry_allowed()) {
        // No assemblage left, or none that held the balance: both end the trials on a face.
        const CalculationCode code = control.calculation_code;
        const bool failed = !given_volume_face_retry_allowed() &&
                            (code == kCalcNotObtained || code == kCalcMassBalanceUnsolved) && start_mode == kStartFresh &&
                            !totals_beyond_every_species();
        const bool open = open_retry && !control.calculation_code.failed() && !row_potentials_determined();
        if (failed || open) recorded = solve_beside_the_face(failed ? code : kCalcDone, beside);
        s.potentials_from_neighbour = recorded;
    }
    if (!control.calculation_code.failed() && !recorded && polish_applies() && row_potentials_determined()) take_up_dropped_traces();
    // The state on a face was described by its neighbour's potentials; a polished one by its own.
    if (!control.calculation_code.failed() && polish_applies() && row_potentials_determined() &&
        polish_converged_state() && recorded) {
        record_minimiser_potentials();
        absent_pure_activities_from_recorded_potentials();
    }
    if (!control.calculation_code.failed() && row_potentials_determined()) take_nearest_copy_compositions();
    // Amounts that only a defect phase outside its range could hold have no equilibrium: its
    // large value there stands for its absence, whatever state the minimiser ended in.
    if (face_retry_allowed() && has_defect_phase()) {
        OneBased<double, kMaxComponents> total{};
        component_totals(total);
        const bool converged = !control.calculation_code.failed();
        if (converged ? defect_phase_beyond_its_range() : !amounts_fit_composition_ranges(total)) {
            control.calculation_code = kCalcMassBalanceUnsolved;
        } else if (converged && polish_applies() && row_potentials_determined() && defect_phase_present() &&
                   plane_distance() > kDefectOffPlane) {
            // Next to an end of its range a defect phase's potentials change with the logarithm of
            // the distance to that end: the minimiser, or a state beside a face, may stop there
            // with them RT off the plane, where the polish does not reach. No equilibrium.
            control.calculation_code = kCalcNotObtained;
        }
    }
    // A plain equilibrium whose amounts miss the incoming ones is no result: a continued one that
    // kept amounts of the previous one (the caller starts afresh), or a minimiser that ended
    // short of the balance.
    const bool plain = control.target_variable == TargetVariable::none && control.target.is(TargetKind::none);
    // A state taken short of the minimiser's balance is balanced to rounding; one on a face keeps
    // its neighbour's offset, and a given volume's amounts set its pressure.
    if (!control.calculation_code.failed() && plain && !recorded && control.volume <= 0.0) (void)balance_free_rows();
    if (!control.calculation_code.failed() && plain && !free_rows_balanced()) {
        control.calculation_code = kCalcMassBalanceUnsolved;
    }
    // A given volume whose pressure never settled has no equilibrium to report, whatever the
    // minimiser made of the assemblages it had left.
    if (iteration_work.given_volume_updates >= kMaxGivenVolumeUpdates) control.calculation_code = kCalcVolumeFailed;

    // Where the water model has no liquid water its phases were left out; the amounts they alone
    // could hold name that limit rather than the balance, or than the basis left without an
    // amount any entered constituent takes (water alone) where no potential fixes the amounts.
    const CalculationCode code = control.calculation_code;
    const bool unheld = code == kCalcNoIndependentAmount && control.potential_condition_count == 0;
    if ((code == kCalcNotObtained || code == kCalcMassBalanceUnsolved || unheld) && s.without_liquid_water) {
        control.calculation_code = kCalcNoLiquidWater;
    }
    // A failed solve reports nothing, and the property stencil of a state that is no equilibrium
    // only relaxes towards one, often at the full cost of every relaxation.
    if (control.calculation_code.failed() || !recorded) clear_minimiser_potentials();
    if (control.calculation_code.failed()) return;
    const bool absent_trial = activity_trial_with_absent_component();
    if (!recorded && (plain || absent_trial)) record_minimiser_potentials();
    if ((face_retry_allowed() || absent_trial) && (recorded || row_potentials_determined())) {
        record_absent_component_potentials(beside, recorded ? kAbsentBesideRaise : kAbsentRaise);
    }
    if (plain) absent_mixture_activities_from_recorded_potentials();
    if (plain && control.volume <= 0.0 && result_work.property_cache.allowed && !has_equation_of_state_phase() &&
        property_stencil_in_range()) {
        keep_absent_quadruplet_starts();
        compute_results_deferring_properties();
        reset_phase_factors();
    } else if (control.target_variable == TargetVariable::none ||
               (control.target.is(TargetKind::map_end_points) && !control.input_mode.searching())) {
        // A given volume's pressure search, a map's full trial included, forms each trial's
        // results itself; a second stencil of relaxations here would double what a trial costs.
        keep_absent_quadruplet_starts();
        compute_equilibrium_results();
        reset_phase_factors();
    }
}

}  // namespace

bool given_volume_target_trial()
{
    const CalculationControl& c = calculation_control;
    if (!(c.volume > 0.0) || c.potential_condition_count != 0 || c.input_mode.searching()) return false;
    if (c.target_variable == TargetVariable::amounts) return c.target.is(TargetKind::formation);
    return c.target_variable == TargetVariable::temperature &&
           (c.target.is_property() || c.target.is_constituent_target() || c.target.is(TargetKind::formation));
}

bool given_volume_map_trial()
{
    const CalculationControl& c = calculation_control;
    if (!(c.volume > 0.0) || c.potential_condition_count != 0 || c.input_mode.searching()) return false;
    const bool map = c.target.is(TargetKind::map_end_points) || c.target.is(TargetKind::boundary_search);
    return map && (c.target_variable == TargetVariable::temperature || c.target_variable == TargetVariable::volume ||
                   c.target_variable == TargetVariable::amounts);
}

void solve_equilibrium(StartMode start_mode)
{
    take_absent_quadruplet_starts();
    // The minimiser's state moves; what the caller sees follows it, converted by a result step
    // where the solve ends with one.
    reported_results.from_result_step = false;
    solve_and_report(start_mode);
    if (!reported_results.from_result_step) take_reported_results();
}

}  // namespace qv
