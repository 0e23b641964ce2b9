// Conditions into component rows, then the minimiser and the result quantities.
#include "solver/solve_equilibrium.hpp"

#include <cmath>

#include "data/phase_model_extras.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "solver/assemblage/assemblage_state.hpp"
#include "solver/results/compute_equilibrium_results.hpp"
#include "solver/results/equilibrium_results.hpp"
#include "solver/results/phase_composition_results.hpp"
#include "solver/results/result_work.hpp"
#include "solver/start/copy_component_matrix.hpp"
#include "solver/start/remove_out_of_range_phases.hpp"
#include "solver/iterations/iteration_work.hpp"
#include "solver/iterations/linear_solver.hpp"
#include "solver/minimise_gibbs_energy.hpp"
#include "solver/settle_lowest_state.hpp"
#include "solver/iterations/solver_fields.hpp"

namespace qv {

namespace {

constexpr double kFaraday = 96485.3365;    // C/mol
constexpr double kLn10 = 2.30258509299405;
constexpr double kSmallestCondition = 1e-61;  // mol; smaller incoming amounts count as 0


// Potential condition as mu/RT, a natural logarithm of an activity.
double internal_potential(int kind, int slot, double v)
{
    const double t = calculation_control.temperature;
    const double r = evaluation_state.gas_constant;
    if (kind == kConditionPotential) {
        v = v * unit_factor(kUnitEnergy) / (t * r);
    } else if (kind == kConditionActivity) {
        v = std::log(v);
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

double internal_amount(int slot, double v)
{
    const double per_site = per_site_factor(slot);
    if (per_site != 1.0) return v / per_site;
    const int g = group_of(slot);
    if (scales_condition_amounts(g) && slot <= last_species_constituent(g)) return v * species_table.charge[slot];
    return v;
}

double condition_row_total(int k)
{
    const ConditionList& c = condition_list;
    const AssemblageState& s = assemblage_state;
    double sum = 0.0;
    for (int i = 1; i <= c.condition_count; ++i) {
        if (!is_amount_condition(i)) continue;
        const double term = internal_amount(c.slot[i], c.saved_value[i]) * s.row_stoichiometry(k, c.slot[i]);
        sum = cut_sum(sum + term, term, kSolveCut);
    }
    return sum;
}

namespace {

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

// The fluid equation of state may go unsolved at a point of the property stencil, which fails
// the calculation: a system with a fluid phase forms its properties at once, so that the
// calculation reports it.
bool has_fluid_phase()
{
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (model_kind(p).is_plain(ModelFamily::idbs)) return true;
    }
    return false;
}

}  // namespace

bool set_up_rows(int start_mode)
{
    AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    const int components = system_counts.component_count;
    const int npot = control.potential_condition_count;
    if (start_mode == kStartFresh) {
        for (int k = 1; k <= components; ++k) {
            for (int j = 1; j <= system_counts.last_component_slot; ++j) s.row_stoichiometry(k, j) = basis_stoichiometry(k, j);
        }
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
    for (int k = 1; k <= npot && k <= kMaxComponents; ++k) {
        s.row_value[k] = condition_list.internal_value[s.potential_conditions[k]];
    }
    s.first_free_row = npot + 1;
    for (int k = npot + 1; k <= components; ++k) s.row_value[k] = condition_row_total(k);
    return true;
}

void solve_equilibrium(int start_mode)
{
    AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    const int components = system_counts.component_count;
    // The outcome of this solve only; a code left by an earlier calculation must not end it.
    control.calculation_code = kCalcDone;
    // Only a fresh start classifies the constituents, and with them applies the aqueous range rule.
    if (start_mode == kStartContinue && aqueous_range_changed()) start_mode = kStartFresh;
    restore_minimiser_state();
    convert_conditions();
    const int npot = control.potential_condition_count;

    if (!set_up_rows(start_mode)) return;
    s.first_mapping_step = control.target_kind == kTargetBoundarySearch ? kTrue : kFalse;

    iteration_work.given_volume_updates = 0;
    iteration_work.first_evaluation = solution_evaluations;
    minimise_gibbs_energy(start_mode);
    // Fresh and continued alike: a converged state is final only when no mixture phase has a
    // composition below the plane of its potentials. The trials of a target search and a map
    // bracket a phase's own boundary, where a copy stands at activity 1 by design.
    if (control.calculation_code <= kCalcDone && control.volume <= 0.0 && control.target_variable == 0 &&
        control.target_kind == kTargetNone) {
        settle_lowest_state();
    }
    // A plain equilibrium whose amounts miss the incoming ones is no result: a continued one that
    // kept amounts of the previous one (the caller starts afresh), or a minimiser that ended
    // short of the balance.
    if (control.calculation_code <= kCalcDone && control.target_variable == 0 && control.target_kind == kTargetNone &&
        !free_rows_balanced()) {
        control.calculation_code = kCalcMassBalanceUnsolved;
    }
    // A given volume whose pressure never settled has no equilibrium to report, whatever the
    // minimiser made of the assemblages it had left.
    if (iteration_work.given_volume_updates >= kMaxGivenVolumeUpdates) control.calculation_code = kCalcVolumeFailed;

    // A failed solve reports nothing, and the property stencil of a state that is no equilibrium
    // only relaxes towards one, often at the full cost of every relaxation.
    if (control.calculation_code > kCalcDone) return;
    if (control.target_variable == 0 && control.target_kind == kTargetNone && control.volume <= 0.0 &&
        is_set(result_work.deferred.allowed) && !has_fluid_phase()) {
        compute_results_deferring_properties();
    } else if (control.target_variable == 0 || control.target_kind == kTargetMapEndPoints) {
        compute_equilibrium_results();
    }
}

}  // namespace qv
