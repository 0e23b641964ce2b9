// Calculation control: reset of the condition values, dispatch, the plain equilibrium and the
// continuation of TQCEN and TQCENL.
#include "solver/calculate_equilibrium.hpp"

#include <cmath>

#include "data/phase_status.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/results/absent_quadruplet_starts.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/reset_phase_factors.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/results/phase_composition_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/solve_equilibrium.hpp"
#include "solver/solver_snapshot.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/map_next_phase_boundary.hpp"
#include "solver/target_search_in_limits.hpp"

namespace qv {

namespace {

// Relative to the incoming amounts.
constexpr double kGivenVolumeMassTolerance = 1e-10;
// ln activity above which an absent pure phase would form.
constexpr double kFormingActivity = 1e-5;


// System component k's amount in the previous equilibrium and in the incoming amounts now
// given. The minimiser's rows may combine components, so that one that vanished or appeared
// need not show in them.
void component_sums(int k, double& previous, double& incoming)
{
    const EquilibriumResults& res = equilibrium_results;
    previous = 0.0;
    const int first_group = system_counts.first_phase;
    const int last_group = last_phase_group();
    if (first_group <= last_group) {
        for (int j = phase_table.first_constituent[first_group]; j <= phase_table.last_constituent[last_group]; ++j) {
            const double term = res.species_amount[j] * basis_stoichiometry(k, j);
            previous = cut_sum(previous + term, term, kSolveCut);
        }
    }
    incoming = 0.0;
    for (int i = 1; i <= condition_list.condition_count; ++i) {
        if (!is_amount_condition(i)) continue;
        const double term = internal_amount(condition_list.slot[i], condition_list.saved_value[i]) *
                            basis_stoichiometry(k, condition_list.slot[i]);
        incoming = cut_sum(incoming + term, term, kSolveCut);
    }
}

// Whether a phase that may form stands absent above activity 1, which a fresh start would not
// have left. A continued assemblage of pure phases alone is balanced from its first step and
// never tested for additions (one component: a melt kept below its melting point, a solid kept
// above it while the melt, a mixture phase of one constituent, stays out).
bool absent_phase_would_form()
{
    const ReportedResults& r = reported_results;
    const auto may_form = [&r](int j) { return is_taking_part(r.constituent_code[j]) && !is_dormant(j); };
    // A pure species held at its activity by a condition is that condition's reservoir.
    const auto conditioned = [](int j) {
        for (int k = 1; k <= calculation_control.potential_condition_count && k <= kMaxComponents; ++k) {
            if (assemblage_state.basis_species[k] == j) return true;
        }
        return false;
    };
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (!may_form(j) || r.species_amount[j] != 0.0 || conditioned(j)) continue;
        if (r.ln_activity[j] > kFormingActivity) return true;
    }
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (r.phase_amount[p] != 0.0 || !(std::log(r.phase_activity[p]) > kFormingActivity)) continue;
        for (int j = phase_table.first_constituent[p]; j <= last_species_constituent(p); ++j) {
            if (may_form(j)) return true;
        }
    }
    return false;
}

// Whether the minimiser's state holds every system component's incoming amount, within `share`
// of the incoming total: the rows may combine components and so hide one short of its amount.
bool components_keep_incoming_amounts(double share)
{
    double total = 0.0;
    for (int i = 1; i <= condition_list.condition_count; ++i) {
        if (is_amount_condition(i)) total += std::fabs(condition_list.saved_value[i]);
    }
    for (int k = 1; k <= system_counts.component_count; ++k) {
        double held = 0.0;
        double incoming = 0.0;
        component_sums(k, held, incoming);
        if (!(std::fabs(held - incoming) <= share * total)) return false;
    }
    return true;
}

// The previous assemblage is continued unless a component appeared or vanished.
void solve_continued()
{
    const AssemblageState& s = assemblage_state;
    const bool any_conditions = condition_list.condition_count > 0;
    bool fresh = false;
    for (int r = calculation_control.potential_condition_count + 1; r <= s.row_count && !fresh; ++r) {
        double previous = 0.0;
        double incoming = 0.0;
        // The previous amounts are the minimiser's, not the reported pairs of a quasichemical phase.
        row_sums(r, equilibrium_results.species_amount, previous, incoming);
        fresh = any_conditions ? (previous == 0.0) != (incoming == 0.0) : previous != 0.0;
    }
    if (any_conditions && calculation_control.potential_condition_count == 0) {
        for (int k = 1; k <= system_counts.component_count && !fresh; ++k) {
            double previous = 0.0;
            double incoming = 0.0;
            component_sums(k, previous, incoming);
            fresh = (previous == 0.0) != (incoming == 0.0);
        }
    }
    if (fresh) {
        solve_equilibrium(kStartFresh);
        return;
    }
    solve_equilibrium(kStartContinue);
    if (calculation_control.calculation_code.failed() || absent_phase_would_form()) solve_equilibrium(kStartFresh);
}

// A given-volume equilibrium straight from the minimiser: its amounts keep the incoming amounts
// and its volume is the given one. The pressure follows the gas between the steps, and a state that
// ended between two pressures misses one of the two.
bool given_volume_state_holds(bool balanced)
{
    const CalculationControl& control = calculation_control;
    return balanced && std::fabs(control.total_volume - control.volume) <= kGivenVolumeTolerance * control.volume;
}

// A component of amount 0 is in no row of a state, so the state fixes no potential for it; a
// plain calculation records the limit its neighbour approaches, but a given volume's pressure
// search solves its trials as targets, which record none. The plain calculation at the pressure
// found gives them: its potentials and the activities of the absent pure constituents made of
// those components are taken over, and the state found stays as it is.
void take_absent_component_potentials_at_found_pressure()
{
    const int components = system_counts.component_count;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    bool absent = false;
    bool present = false;
    for (int m = 1; m <= components; ++m) {
        absent = absent || total[m] == 0.0;
        present = present || total[m] != 0.0;
    }
    // Without any component given an amount there is no neighbour to approach.
    if (!absent || !present) return;
    const auto of_absent_component = [&total, components](int j) {
        for (int m = 1; m <= components; ++m) {
            if (total[m] == 0.0 && basis_stoichiometry(m, j) != 0.0) return true;
        }
        return false;
    };
    EquilibriumResults& r = equilibrium_results;
    OneBased<double, kMaxComponents> mu{};
    OneBased<bool, kMaxComponents> set{};
    OneBased<double, kMaxSlots> ln_activity{};
    SolverSnapshot& kept = snapshot_work.formation_end;
    take(kept);
    {
        const FullSearches full;
        calculation_control.volume = 0.0;
        solve_equilibrium(kStartFresh);
    }
    const bool solved = !calculation_control.calculation_code.failed();
    if (solved) {
        mu = r.minimiser_potential;
        set = r.minimiser_potential_set;
        ln_activity = r.ln_activity;
    }
    restore(kept);
    if (!solved) return;
    // The present components take its potentials too: where the phases present fix only some of
    // them, the activities taken over would otherwise enter the potentials formed from those phases.
    r.minimiser_potential = mu;
    r.minimiser_potential_set = set;
    ReportedResults& shown = reported_results;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (r.species_amount[j] != 0.0 || is_eliminated(j) || !of_absent_component(j)) continue;
        const double l = ln_activity[j];
        r.ln_activity[j] = l;
        shown.ln_activity[j] = l;
        // As the result step forms the activities.
        shown.activity[j] = reported_activity(l);
    }
}

CalculationOutcome finish_calculation(CalculationOutcome outcome)
{
    outcome.code = calculation_control.calculation_code;
    if (outcome.code.failed()) return outcome;
    record_incoming_amounts();
    outcome.reported = true;
    if (calculation_control.target.is(TargetKind::map_end_points)) outcome.after_table = AfterTable::map_end_point;
    return outcome;
}

// First call of an amount map: the mapped amounts start a hair against the mapping direction,
// a zero amount a hair along it.
void move_mapped_amounts_back()
{
    ConditionList& list = condition_list;
    for (int i = 1; i <= list.condition_count; ++i) {
        const double span = list.mapping_interval[i];
        if (span == 0.0) continue;
        const double y = list.saved_value[i];
        if (y != 0.0) {
            list.saved_value[i] = span >= 0.0 ? y - std::fabs(y) * 1e-8 : y + std::fabs(y) * 1e-8;
        } else {
            list.saved_value[i] = span * 1e-9;
        }
    }
}

}  // namespace

// The amount of an amount condition, the amount a potential or activity condition supplied.
void record_incoming_amounts()
{
    const ConditionList& list = condition_list;
    for (int i = 1; i <= list.condition_count; ++i) {
        stream_table.incoming_amount[i] = is_amount_condition(i) ? list.saved_value[i] : list.internal_value[i];
    }
}

CalculationOutcome calculate_equilibrium(RunMode mode)
{
    CalculationControl& control = calculation_control;
    ConditionList& list = condition_list;
    const CalculationCode entry_code = control.calculation_code;
    const TargetVariable variable = control.target_variable;
    CalculationOutcome outcome;
    outcome.entry_code = entry_code;
    iteration_work.evaluations_exhausted = false;
    snapshot_work.first_evaluation = solution_evaluations;
    snapshot_work.search_evaluations = 0;
    snapshot_work.searches = 0;
    snapshot_work.untried_seed_end = 0;
    snapshot_work.settled.count = 0;
    snapshot_work.settled.next = 0;
    snapshot_work.settled.reused = 0;
    snapshot_work.settled.checking = false;
    snapshot_work.settled.off = false;
    const auto unreported = [&] {
        outcome.code = control.calculation_code;
        return outcome;
    };

    // A fresh calculation starts from the minimiser's records as a read leaves them. It never
    // writes those of constituents it does not reach (a phase whose components are all absent),
    // and a value the calculation before left there (an undefined potential, say) reached its
    // results. A map's end point goes on from its start; a refused calculation leaves the records.
    const bool fresh = !mode.continues() && entry_code != kCalcMapEndPoint;
    if (entry_code.searches_boundaries()) {
        outcome.reported = continue_phase_map(entry_code);
        if (outcome.reported) outcome.after_table = AfterTable::map_boundary;
        outcome.code = control.calculation_code;
        return outcome;
    }
    if (entry_code == kCalcMapEndPoint) {
        // Second call of a map: the end point.
        switch (variable) {
        case TargetVariable::pressure: control.pressure = mapping_settings.mapping_end; break;
        case TargetVariable::volume: control.volume = mapping_settings.mapping_end; break;
        case TargetVariable::temperature: control.temperature = mapping_settings.mapping_end_temperature; break;
        default:
            for (int i = 1; i <= list.condition_count; ++i) {
                if (list.mapping_interval[i] != 0.0) list.saved_value[i] = list.end_value[i];
            }
            break;
        }
        if (variable != TargetVariable::amounts) {
            for (int i = 1; i <= list.condition_count; ++i) list.saved_value[i] = list.value[i];
        }
    } else if (entry_code == kCalcDone || variable != TargetVariable::amounts) {
        // A failure left while the amount parameter varies keeps the current values.
        for (int i = 1; i <= list.condition_count; ++i) list.saved_value[i] = list.value[i];
        if (variable == TargetVariable::amounts && control.target.is(TargetKind::map_end_points)) move_mapped_amounts_back();
    }

    if (variable != TargetVariable::none && !control.target.is(TargetKind::map_end_points)) {
        if (control.target_index == 0) {
            for (int i = 1; i <= list.condition_count; ++i) {
                if (control.input_mode.is(InputSource::stream_amounts) && !gives_amount(list.kind[i])) {
                    control.calculation_code = kCalcActivityRefused;
                    return unreported();
                }
                if (list.saved_value[i] < 0.0) {
                    control.calculation_code = kCalcNegativeAmount;
                    return unreported();
                }
            }
        }
        if (fresh) reset_equilibrium_results();
        target_search_in_limits();
        return finish_calculation(outcome);
    }

    if (mode.continues()) {
        solve_continued();
    } else {
        if (fresh) reset_equilibrium_results();
        solve_equilibrium(kStartFresh);
    }
    const double p = control.pressure;
    if (p == 0.0) control.pressure = 1.0;
    // At a given volume the gas beside as many condensed phases as there are components (a
    // decomposition at its own pressure) is more phases than the minimiser holds; the pressure
    // search over equilibria at given pressures finds that state.
    const bool given_volume = control.volume > 0.0 && control.potential_condition_count == 0;
    // A state with a phase that would form standing absent is no equilibrium: potential conditions
    // can hold a phase above activity 1 whatever its amount (a gas of one component whose
    // partial pressures at the conditioned potential exceed the pressure).
    if (!control.calculation_code.failed() && !given_volume && p > 0.0 && absent_phase_would_form()) {
        control.calculation_code = kCalcNotObtained;
        return unreported();
    }
    if (!fill_given_volume(p)) return unreported();
    if (given_volume && control.calculation_code == kCalcDone && control.target.is(TargetKind::none)) {
        take_absent_component_potentials_at_found_pressure();
    }
    return finish_calculation(outcome);
}

void form_trial_volume()
{
    keep_absent_quadruplet_starts();
    compute_trial_results();
    calculation_control.total_volume = compute_trial_volume();
    reset_phase_factors();
}

double take_trial_volume()
{
    CalculationControl& c = calculation_control;
    if (!c.calculation_code.failed()) form_trial_volume();
    const double p = c.pressure;
    if (p == 0.0) c.pressure = 1.0;
    return p;
}

bool fill_given_volume(double p)
{
    CalculationControl& control = calculation_control;
    const bool given_volume = control.volume > 0.0 && control.potential_condition_count == 0;
    const bool balanced = given_volume && !control.calculation_code.failed() && p > 0.0 &&
                          rows_keep_incoming_amounts(reported_results.species_amount, kGivenVolumeMassTolerance);
    // A solved state that holds every component's incoming amount stands for the search's first
    // trial where the given volume is shown out of reach; a map's first call solves its trial as
    // before. Where no gas formed (p <= 0) the reported amounts need not be this state's, so only
    // the minimiser's are compared.
    const auto before = [&](bool rows_kept) {
        const bool held = rows_kept && !control.target.is(TargetKind::map_end_points) &&
                          components_keep_incoming_amounts(kGivenVolumeMassTolerance);
        return held ? GivenVolumeBefore::balanced : GivenVolumeBefore::solved;
    };
    if (control.calculation_code.failed() && given_volume) {
        control.calculation_code = kCalcDone;
        // A solve handed over to the search (its pressure creeping) left a pressure near the one
        // sought; the search starts there.
        if (!iteration_work.handed_over) control.pressure = 1.0;
        // The minimiser may fail at a given volume where a trial at a given pressure holds (no
        // retry beside a face there); a volume out of reach is then known after that trial.
        const bool map = control.target.is(TargetKind::map_end_points);
        search_constant_volume_pressure(map ? GivenVolumeBefore::unsolved : GivenVolumeBefore::failed);
    } else if (!control.calculation_code.failed() && p > 0.0 && given_volume && !given_volume_state_holds(balanced)) {
        control.calculation_code = kCalcDone;
        search_constant_volume_pressure(before(balanced));
    } else if (!control.calculation_code.failed() && p <= 0.0) {
        if (control.potential_condition_count != 0 || control.volume <= control.total_volume) {
            control.calculation_code = kCalcVolumeFailed;
            return false;
        }
        search_constant_volume_pressure(before(true));
    }
    return true;
}

void complete_calculation(const CalculationOutcome& outcome)
{
    if (!outcome.reported) return;
    switch (outcome.after_table) {
    case AfterTable::nothing: break;
    case AfterTable::map_end_point: finish_map_end_point(outcome.entry_code); break;
    case AfterTable::map_boundary: finish_phase_map_boundary(); break;
    }
}

}  // namespace qv
