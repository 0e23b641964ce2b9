// The working loop of the Gibbs-energy minimiser, a loop of named states (`Step`) run by
// `MinimisationRun`. Outer level: assemblages (additions, removals, trial assemblages, signatures
// of repeated ones). Inner level: one symmetric system per step for the row potentials and amount
// changes, a damped step (`StepControl`), curvature scaling and Anderson mixing of full steps.
// A balanced fresh start (start/balance_ideal_phase_start.cpp) keeps its ideal phase's traces at
// the amounts the potentials imply through the first outer iteration.
#include "solver/iterations/run_minimisation_iterations.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "solver/shared/build_order_index.hpp"
#include "setup/calculation_control.hpp"
#include "models/order_disorder.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/start/change_component_basis.hpp"
#include "solver/assemblage/change_phase_assemblage.hpp"
#include "solver/assemblage/choose_trial_assemblage.hpp"
#include "solver/start/compute_amount_floor.hpp"
#include "solver/assemblage/compute_phase_driving_forces.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/assemblage/is_disordered_order_phase.hpp"
#include "solver/assemblage/ordering_seed.hpp"
#include "solver/iterations/convergence_tests.hpp"
#include "solver/shared/anderson_mixing.hpp"
#include "solver/shared/curvature_scaling.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/known_states.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/iterations/refresh_phase_composition.hpp"
#include "solver/assemblage/remove_assemblage_phase.hpp"
#include "solver/assemblage/seed_miscibility_gap_copies.hpp"
#include "solver/assemblage/set_potential_limits.hpp"
#include "solver/iterations/solve_minimisation_step.hpp"
#include "solver/shared/solve_potential_system.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/iterations/step_control.hpp"
#include "solver/start/composition_ranges.hpp"
#include "solver/start/constituent_rank.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/assemblage/sum_phase_amount.hpp"
#include "solver/assemblage/swap_phases.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

using namespace qv::solver;

enum class Step {
    start,             // counters, trial bounds, order of the pure phases, forced phases
    outer_head,        // a new outer iteration from the current amounts
    next_trial,        // the next trial assemblage
    prepare,           // step preparation
    prepared,          // unknowns, repeat test, step-control state
    inner_start,       // inner loop start
    inner_iteration,   // solve the step equations, refresh and re-enter
    addition_test,     // ask for a phase to add
    step_factor,       // bound the step
    apply_step,        // apply it
    vanishing_pure,    // a pure phase that vanishes
    vanishing_constituents,  // constituents that vanish
    phase_amounts,     // phase amounts and vanishing phases
    step_control,      // step weight and the end of the inner iteration
    converged,         // final checks of a converged inner loop
    add_phase,         // add phase_to_add
    remove_phase,      // remove phase_to_remove
    abandon,           // abandon the assemblage
    exit,              // exit with exit_code
    done,              // returned
};

constexpr int kSavedSlots = kMaxSlots;
// A phase below this share of what the present phases hold is negligible beside them.
constexpr double kNegligibleShare = 1e-9;
// A constituent below this share of its phase's amount is a trace.
constexpr double kTraceShare = 1e-3;

// The relative defect of the mass balance that counts as rounding.
constexpr double kCloseBalance = 1e-13;
// The relative defect of the mass balance that a converged state may keep.
constexpr double kConvergedBalance = 1e-9;
// Inner iterations a minimisation takes on, in all, for the balance once its changes have settled.
constexpr int kBalanceIterations = 300;
// The share of the incoming amounts that no non-negative amounts of the entered species may
// leave unheld before the amounts count as hopeless: far above the balance a converged state keeps.
constexpr double kHopelessShortfall = 1e-4;
// A pure constituent whose full step overshoots zero by more than this multiple of its amount,
// growing for this many steps in a row, is vanishing.
constexpr double kVanishingOvershoot = 10.0;
constexpr int kVanishingSteps = 3;
constexpr double kHeldShare = 0.01;
// A trace whose full move to the plane could lower G by less than this share of the amounts
// held (in RT) is negligible: held still, it costs G no more than that.
constexpr double kNegligibleTraceGain = 1e-11;
// Damped steps the others take on after a slow end with the negligible traces held still.
constexpr int kHeldStillSteps = 3000;

// The present phase listed with c, a phase with copies (its parent, or its copy): the phase c
// may displace when it is taken on (see first_used_up); 0 where none is present.
int present_parent(int c)
{
    if (c < 1 || !is_mixture_phase(c) || !has_copies(c)) return 0;
    for (const int p : {linked_phase_1(c), linked_phase_2(c)}) {
        if (p >= 1 && p != c && equilibrium_results.phase_amount[p] > 0.0) return p;
    }
    return 0;
}

// The present phase that holds the least, where that is below kNegligibleShare of all the
// present phases hold; 0 where none does.
int negligible_phase()
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    double total = 0.0;
    double least = kHuge;
    int chosen = 0;
    const auto consider = [&](int phase, double amount) {
        total += amount;
        if (amount < least) {
            least = amount;
            chosen = phase;
        }
    };
    for (int i = 1; i <= as.active_count; ++i) consider(as.phase_list[i], er.phase_amount[as.phase_list[i]]);
    for (int i = 1; i <= as.pure_count; ++i) consider(pure_phase_standing_for(as.pure_list[i]), er.species_amount[as.pure_list[i]]);
    return chosen != 0 && least < kNegligibleShare * total ? chosen : 0;
}

// Whether constituent j, at distance d (RT) from the plane, is a negligible trace: moved all the
// way to the plane (an ideal constituent by the factor e^d), it would lower G by at most
// n (|d| + e^d - 1 - d), less than kNegligibleTraceGain of the amounts held.
bool negligible_trace(int j, double d, double held)
{
    if (d < -1.0) return false;
    const double rise = d > 0.0 ? std::exp(std::min(d, kLnHuge)) - 1.0 - d : 0.0;
    return equilibrium_results.species_amount[j] * (std::fabs(d) + rise) < kNegligibleTraceGain * held;
}

class MinimisationRun {
public:
    explicit MinimisationRun(StepStart start) : step_start_(start) {}

    void run();

private:
    Step start(bool first_entry);
    Step outer_head();
    Step next_trial();
    Step prepare();
    Step prepared();
    Step inner_start();
    Step inner_iteration();
    Step addition_test();
    Step step_factor();
    Step apply_step();
    Step vanishing_pure();
    Step vanishing_constituents();
    Step phase_amounts();
    Step step_control();
    bool vanishing_pure_collapses();
    Step remove_collapsed_pure(int s);
    bool amounts_fixed_by_balance();
    Step convergence_test();
    Step converged();
    Step add_phase();
    Step remove_phase();
    Step abandon();
    Step exit();
    bool hopeless();

    Step refresh_and_reenter();
    bool repeats_void_addition(int c);
    Step check_order_disorder();
    Step check_copy_candidates();
    bool mass_balance_holds() const;
    bool rows_balanced() const;
    bool rows_near_their_totals() const;
    bool balance_settles();
    bool balance_holds_closely() const;
    bool pressure_settled() const;
    PhaseChangeState reset_phase_change() const;
    bool form_from_basis(int p, const OneBased<bool, kMaxSlots>& reentered);
    bool mix_full_steps();
    bool mix_descends(int free) const;
    bool trace_jumps(int j, double d) const;
    double held_amount() const;
    bool hold_negligible_traces();
    double jumped_amount(int j, double d) const;
    bool weigh_stiff_phases();
    double stiffness(int j) const;
    template <class Change> double limit_at_range_ends(double lambda, Change change, bool* end_reached);

    int& outer() { return iteration_work.outer.iteration; }
    double& x(int i) { return linear_solver_work.solution[i]; }

    // Marks and flags of the whole call.
    StepStart step_start_;
    bool restarted_ = false;
    bool saved_exists_ = false;
    bool saved_restored_ = false;
    double best_seed_force_ = kHuge;
    OneBased<double, kSavedSlots> saved_amount_{};
    int vanished_phase_ = 0;
    bool full_step_ = false;
    CalculationCode exit_code_;
    int hopeless_ = -1;  // whether the incoming amounts are hopeless: -1 not yet known, 0 no, 1 yes
    int inner_total_ = 0;  // inner iterations of the whole call, restarts included
    // The phase a balanced fresh start began at the amounts its potentials imply: in the first
    // outer iteration its traces below the floor (above the marker amount) are iterated, not
    // zeroed and formed again from the basis species at the end, which would leave those a
    // little off the plane (0 none).
    int kept_traces_phase_ = 0;
    int balance_iterations_ = 0;  // inner iterations taken on after convergence for the balance
    int phase_to_remove_ = 0;
    int added_phase_ = 0;
    // The states of the last two additions made with nothing held (phase 0: none).
    struct VoidAddition {
        int phase = 0;
        OneBased<double, kSavedSlots> amount{};
        OneBased<double, kMaxComponents> potential{};
    };
    std::array<VoidAddition, 2> void_additions_{};
    int void_next_ = 0;  // the entry the next state overwrites

    // Marks of one outer iteration or one step preparation.
    bool phase_added_mark_ = false;
    bool basis_exchanged_ = false;
    bool order_check_armed_ = false;
    bool one_shot_reentry_ = true;
    bool repeat_ = false;
    int unknowns_ = 0;

    // Step control of one step preparation.
    StepControl control_;
    CurvatureScaling scaling_;
    double scale_ = 1.0;  // what the step control's step is multiplied by when applied
    AndersonMixing mixing_;
    bool mixed_ = false;  // the step applies mixed_change_ instead of a multiple of the full step
    // The pure constituent whose full steps overshoot zero by a growing multiple of its amount,
    // and for how many steps in a row (see vanishing_pure_collapses).
    int vanishing_pure_ = 0;
    double vanishing_overshoot_ = 0.0;
    int vanishing_steps_ = 0;
    // Every one of those steps was held back by another constituent (see
    // vanishing_pure_collapses), and the step weight the last step was limited with.
    bool vanishing_held_ = false;
    double step_weight_ = 0.0;
    OneBased<std::int32_t, kMaxSlots> mixed_ids_{};
    OneBased<double, kMaxSlots> mixed_change_{};
    // Free constituents (by position) that jump this step, and whether any does.
    OneBased<bool, kMaxSlots> jumps_{};
    bool any_jump_ = false;
    // Each free constituent's distance from the plane (RT) in the last step.
    OneBased<double, kMaxSlots> force_{};
    // Negligible traces held still after a slow end, while they stay negligible (see
    // hold_negligible_traces); taken once a call.
    OneBased<bool, kMaxSlots> held_still_{};
    int held_still_count_ = 0;
    bool held_still_tried_ = false;
    // The last arrival at `converged` was the slow end of a damped run: kCalcUnstable.
    bool slow_end_ = false;
    bool refresh_potentials_ = true;
    bool reentered_ = false;
    double floor_ = 1e-68;
    double solved_pressure_ = 0.0;  // the pressure the last step equations were solved at
    // Per mixture phase, its curvature over ideal mixing's in the last step (see
    // weigh_stiff_phases); read only while stiff_ is set.
    OneBased<double, kMaxMixturePhases> stiffness_{};
    bool stiff_ = false;
    int defect_phases_ = -1;  // mixture phases of the defect model; -1: not yet counted
    // The last step's full step took a defect phase to or through an end of its range (see
    // limit_at_range_ends).
    bool range_end_reached_ = false;
};

void MinimisationRun::run()
{
    Step step = start(true);
    while (step != Step::done) {
        switch (step) {
        case Step::start: step = start(false); break;
        case Step::outer_head: step = outer_head(); break;
        case Step::next_trial: step = next_trial(); break;
        case Step::prepare: step = prepare(); break;
        case Step::prepared: step = prepared(); break;
        case Step::inner_start: step = inner_start(); break;
        case Step::inner_iteration: step = inner_iteration(); break;
        case Step::addition_test: step = addition_test(); break;
        case Step::step_factor: step = step_factor(); break;
        case Step::apply_step: step = apply_step(); break;
        case Step::vanishing_pure: step = vanishing_pure(); break;
        case Step::vanishing_constituents: step = vanishing_constituents(); break;
        case Step::phase_amounts: step = phase_amounts(); break;
        case Step::step_control: step = step_control(); break;
        case Step::converged: step = converged(); break;
        case Step::add_phase: step = add_phase(); break;
        case Step::remove_phase: step = remove_phase(); break;
        case Step::abandon: step = abandon(); break;
        case Step::exit: step = exit(); break;
        case Step::done: break;
        }
    }
}

// Two or more mixture phases keep their change tests pending; with fewer the damped steps
// count from 1 less the last mixture phase.
PhaseChangeState MinimisationRun::reset_phase_change() const
{
    const int last = last_mixture_phase();
    if (last >= 2) return {.tests_pending = true, .damped_steps = 0};
    return {.tests_pending = false, .damped_steps = 1 - last};
}

// The row potentials of one step, read once; a species' potential in their field is summed as
// row_potential sums it.
class RowField {
public:
    RowField()
    {
        rows_ = std::min(static_cast<int>(assemblage_state.determined_rows), kMaxComponents);
        for (int k = 1; k <= rows_; ++k) {
            x_[k] = linear_solver_work.solution[k];
            marker_ = marker_ || x_[k] == 1e-75;
        }
    }

    double potential(int j, bool& absent) const
    {
        const AssemblageState& as = assemblage_state;
        absent = false;
        double sum = 0.0;
        for (int k = 1; k <= rows_; ++k) {
            const double a = as.a(j, k);
            if (a == 0.0) continue;
            if (marker_ && x_[k] == 1e-75) absent = true;
            sum += a * x_[k];
        }
        return sum;
    }

private:
    std::array<double, kMaxComponents + 1> x_{};
    int rows_ = 0;
    bool marker_ = false;  // a row holds the absent-component marker
};

// Species b holds an amount above the marker, and its mixture phase is present.
bool basis_species_present(int b)
{
    const auto& er = equilibrium_results;
    if (!(er.species_amount[b] > kSmallestKept)) return false;
    if (b > solution_constituent_count()) return true;
    return er.phase_amount[phase_group_data.constituent_phase[b]] > 0.0;
}

// Forms the traces re-entered into phase p at the end from the basis species of the mass rows;
// left on top of the converged amounts, their components would be counted twice. Changes nothing
// and returns false when the rows are not in basis coordinates, a basis species would lose more
// than half of itself, or a trace holds a component of an open row. Only a basis species that is
// present may give or take: a trace can hold a negative amount of a row (O2 = CO2 - C), and the
// take would then hand an amount to a phase that has left the assemblage.
bool MinimisationRun::form_from_basis(int p, const OneBased<bool, kMaxSlots>& reentered)
{
    const auto& as = assemblage_state;
    auto& er = equilibrium_results;
    const int first_row = calculation_control.potential_condition_count + 1;
    for (int k = first_row; k <= as.determined_rows; ++k) {
        const int b = as.basis_species[k];
        if (b < 1 || b > system_counts.species_count) return false;
        for (int r = first_row; r <= as.determined_rows; ++r) {
            if (!(std::fabs(as.a(b, r) - (r == k ? 1.0 : 0.0)) <= 1e-12)) return false;
        }
    }
    OneBased<double, kMaxComponents> taken{};
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        if (!reentered[j]) continue;
        for (int k = as.determined_rows + 1; k <= as.row_count; ++k) {
            if (as.a(j, k) != 0.0) return false;
        }
        for (int k = first_row; k <= as.determined_rows; ++k) {
            const int b = as.basis_species[k];
            if (b == j) return false;
            taken[k] += as.a(j, k) * er.species_amount[j];
        }
    }
    // Traces only: no basis species may lose more than half of itself, and an absent one neither
    // gives nor takes.
    for (int k = first_row; k <= as.determined_rows; ++k) {
        if (taken[k] == 0.0) continue;
        const int b = as.basis_species[k];
        if (!basis_species_present(b)) return false;
        if (!(taken[k] <= 0.5 * er.species_amount[b])) return false;
    }
    for (int k = first_row; k <= as.determined_rows; ++k) {
        if (taken[k] == 0.0) continue;
        const int b = as.basis_species[k];
        er.species_amount[b] -= taken[k];
        const int q = phase_group_data.constituent_phase[b];
        if (b <= solution_constituent_count() && q != p) sum_phase_amount(q);
    }
    return true;
}

Step MinimisationRun::start(bool first_entry)
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    kept_traces_phase_ = first_entry && step_start_ == StepStart::fresh ? minimiser_work.balanced_start_phase : 0;
    if (first_entry) {
        // Flags of an earlier calculation must not decide this one.
        w.gas_skip_flag = false;
        w.gas_skip_repeat_flag = false;
        w.first_trial_phase = system_counts.first_phase;
        if (system_counts.gas_constituent_count > 0) {
            bool gas_basis = false;
            for (int k = as.first_free_row; k <= as.row_count; ++k) {
                const int s = as.basis_species[k];
                if (s >= 1 && s <= system_counts.gas_constituent_count) gas_basis = true;
            }
            if (!gas_basis) {
                w.first_trial_phase = 2;
                w.gas_skip_flag = true;
                w.gas_skip_repeat_flag = true;
            }
        } else {
            w.gas_skip_flag = true;
            w.gas_skip_repeat_flag = true;
        }
    }
    w.trial_number = 0;
    const int n = system_counts.phase_count - w.first_trial_phase + 1;
    w.single_trial_count = n;
    w.pair_trial_limit = n * (n + 1) / 2;
    w.triple_trial_limit = n * (n + 1) / 2 + n * (n - 1) * (n - 2) / 6;
    outer() = 0;
    w.outer.basin_start = 1;
    if (solution_constituent_count() > 0) {
        for (int p = 1; p <= system_counts.mixture_phase_count; ++p) as.copy_reference_force[p] = kHuge;
    }
    if (has_pure_condensed()) {
        const int first = system_counts.first_condensed_constituent;
        const int last = system_counts.species_count;
        // A continuation with no minimisation since the data-file was read finds no order of the
        // pure constituents yet: they start in their own order, as a fresh start's do.
        bool ordered = true;
        for (int j = first; j <= last; ++j) ordered = ordered && er.order_index[j] >= first && er.order_index[j] <= last;
        if (!ordered) {
            for (int j = first; j <= last; ++j) er.order_index[j] = j;
        }
        for (int j = first; j <= last; ++j) {
            if (er.species_amount[er.order_index[j]] > 0.0) er.trial_amount[j] = kHuge;
            er.order_key[j] = er.trial_amount[j];
        }
        build_order_index(first, last, OrderIndex::condensed_phases);
    }
    for (int k = as.first_free_row; k <= as.row_count; ++k) {
        w.forced_row_state[k] = RowCarriers::none;
        w.forced_phase[k] = 0;
        if (as.row_value[k] == 0.0) continue;
        for (int p = system_counts.first_phase; p <= last_mixture_phase(); ++p) {
            if (p >= 1 && is_mixture_phase(p) && linked_phase_1(p) < p) continue;
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                if (as.a(j, k) == 0.0 || constituent_code(j) != ConstituentCode::candidate) continue;
                const bool pure = j > solution_constituent_count();
                const int carrier = pure ? species_table.pure_phase[j] : p;
                if (w.forced_row_state[k] == RowCarriers::none) {
                    w.forced_phase[k] = carrier;
                    w.forced_row_state[k] = RowCarriers::one;
                } else if (carrier != w.forced_phase[k] || pure) {
                    w.forced_row_state[k] = RowCarriers::several;
                }
            }
        }
    }
    saved_exists_ = false;
    saved_restored_ = false;
    best_seed_force_ = kHuge;
    one_shot_reentry_ = true;
    return Step::outer_head;
}

Step MinimisationRun::outer_head()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    if (outer() >= kMaxOuterIterations) {
        exit_code_ = kCalcIterationsExhausted;
        return Step::exit;
    }
    if (outer() > 0) kept_traces_phase_ = 0;
    const int n = ++outer();
    AssemblageSignature& signature = w.assemblage_signature(n);
    signature.blank();
    w.outer.collapsed[n] = false;
    w.outer.added_off_balance[n] = false;
    as.active_count = 0;
    if (solution_constituent_count() > 0) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            if (er.phase_amount[p] > 0.0) {
                as.phase_list[++as.active_count] = p;
                signature[p] = 'T';
            }
        }
    }
    as.pure_count = 0;
    if (has_pure_condensed()) {
        for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
            const int s = er.order_index[j];
            if (er.species_amount[s] > 0.0) {
                as.pure_list[++as.pure_count] = s;
                signature[species_table.pure_phase[j]] = 'T';
            }
        }
    }
    for (int i = 1; i <= as.active_count; ++i) {
        int p = as.phase_list[i];
        for (int e = copy_count(p); e >= 1; --e) {
            const int c = copy_entry(p, e);
            if (c < p && er.phase_amount[c] == 0.0) {
                swap_phases(p, c);
                signature[p] = ' ';
                signature[c] = 'T';
                p = c;
            }
        }
    }
    as.assemblage_size = as.pure_count + as.active_count;
    const int free = minimiser_work.free_component_count;
    if (n == 2 && (as.assemblage_size > free || (as.assemblage_size == 1 && w.gas_skip_repeat_flag))) {
        outer() = 1;
        w.outer.basin_start = 1;
        w.assemblage_signature(1) = w.assemblage_signature(2);
        w.gas_skip_repeat_flag = false;
    }
    if (as.assemblage_size <= free) {
        order_check_armed_ = true;
        basis_exchanged_ = false;
        return Step::prepare;
    }
    const int parent = present_parent(w.phase_to_add);
    remove_assemblage_phase(-w.phase_to_add);
    // The copy displaced its parent: the state moves into the copy's basin (see remove_phase).
    if (parent != 0 && er.phase_amount[parent] == 0.0 && er.phase_amount[w.phase_to_add] > 0.0) w.outer.basin_start = n;
    // A copy taken on beside its parent starts from its own composition, as a fresh preparation
    // takes it, whether it displaced the parent (see first_used_up) or a pure phase: its absent
    // constituents refreshed at the potentials of the state it was found below, which lie in the
    // parent's basin, pulled it back there, off the face its composition lay on (the gap melt's
    // Cu2S-CuO edge beside gas and Cu(s)), and the copy, below the plane again, was taken on and
    // pulled back until every trial was spent.
    if (shared_flag() && parent != 0) step_start_ = StepStart::fresh;
    return shared_flag() ? Step::outer_head : Step::next_trial;
}

// Incoming amounts that no non-negative amounts of the entered species come near: in a pass that
// ends without a start again, every trial assemblage fails in turn until none is left, so a failed
// one ends the search with that code at once. (A start again may still end on a state short of
// the balance, which the caller reports as such.) Asked once, after the set-up found whatever else
// fails the calculation. Only plain incoming amounts qualify.
bool MinimisationRun::hopeless()
{
    if (hopeless_ < 0) {
        const auto& cc = calculation_control;
        const bool plain = cc.potential_condition_count == 0 && cc.target_variable == TargetVariable::none &&
                           cc.target.is(TargetKind::none) && cc.volume <= 0.0;
        OneBased<double, kMaxComponents> total{};
        if (plain) component_totals(total);
        hopeless_ = plain && amounts_far_beyond_composition_ranges(total, kHopelessShortfall) ? 1 : 0;
    }
    return hopeless_ == 1;
}

Step MinimisationRun::next_trial()
{
    if (outer() >= kMaxOuterIterations) {
        exit_code_ = kCalcIterationsExhausted;
        return Step::exit;
    }
    // Once an addition test has run, the run ends in this pass, with no start again.
    if (!restarted_ && minimiser_work.restart_count != 0 && hopeless()) {
        exit_code_ = kCalcNotObtained;
        return Step::exit;
    }
    // A trial's outer iteration has not collapsed yet, whatever an earlier run left at its number.
    iteration_work.outer.collapsed[++outer()] = false;
    iteration_work.outer.added_off_balance[outer()] = false;
    kept_traces_phase_ = 0;
    vanished_phase_ = 0;
    choose_trial_assemblage();
    if (assemblage_state.assemblage_size < 1) {
        exit_code_ = kCalcNotObtained;
        return Step::exit;
    }
    return Step::prepare;
}

Step MinimisationRun::prepare()
{
    return solve_minimisation_step(step_start_) ? Step::prepared : Step::abandon;
}

Step MinimisationRun::prepared()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    unknowns_ = as.pure_count + as.pure_unknown_base;
    w.trial_step = 1e-7;
    repeat_ = false;
    const int n = outer();
    if (n >= 2) {
        w.assemblage_signature(0) = w.assemblage_signature(n);
        for (int m = 1; m < n && !repeat_; ++m) repeat_ = w.assemblage_signature(m) == w.assemblage_signature(0);
    }
    if (!one_shot_reentry_ && calculation_control.input_mode.searching()) {
        --calculation_control.input_mode.search_levels;
    }
    control_.start_preparation();
    refresh_potentials_ = true;
    reentered_ = false;
    one_shot_reentry_ = true;
    return Step::inner_start;
}

Step MinimisationRun::inner_start()
{
    auto& as = assemblage_state;
    as.inner_iteration = 0;
    as.phase_change = reset_phase_change();
    for (int i = as.first_free_row; i <= unknowns_; ++i) x(i) = 0.0;
    control_.start_inner_loop();
    scaling_.reset();
    mixing_.reset();
    vanishing_pure_ = 0;
    vanishing_steps_ = 0;
    return Step::inner_iteration;
}

Step MinimisationRun::inner_iteration()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    if (++inner_total_ > kMaxInnerIterations || evaluations_spent() || reached_known_state()) {
        exit_code_ = kCalcIterationsExhausted;
        return Step::exit;
    }
    for (int k = as.first_free_row; k <= as.determined_rows; ++k) w.previous_potential[k] = x(k);
    const bool stiff = weigh_stiff_phases();
    if (!solve_assemblage_system(as.first_free_row, unknowns_, stiff ? &stiffness_ : nullptr)) return Step::abandon;
    solved_pressure_ = calculation_control.pressure;
    as.tolerance = change_tolerance(as.inner_iteration);

    if (as.inner_iteration <= 1 && phase_added_mark_) {
        phase_added_mark_ = false;
        step_start_ = StepStart::fresh;
        const int p = added_phase_;
        int position = 0;
        for (int i = 1; i <= as.active_count; ++i) {
            if (as.phase_list[i] == p) position = i;
        }
        if (p >= 1 && is_mixture_phase(p) && position > 0 && x(as.determined_rows + position) > 1000.0) {
            double m = 1000.0;
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                if (er.species_amount[j] > 0.0) m = std::min(m, er.species_amount[j] / minimiser_work.amount_floor);
            }
            if (m != 1.0) {
                if (m != 0.0) {
                    for (int j = first_constituent(p); j <= last_constituent(p); ++j) er.species_amount[j] /= m;
                }
                return Step::inner_start;
            }
        }
    }

    if (as.active_count > 0) {
        for (int k = calculation_control.potential_condition_count + 1; k <= as.determined_rows; ++k) {
            const double xk = x(k);
            if (std::fabs(xk) >= 1e4) return Step::addition_test;
            if (std::fabs(xk) >= 1e-7 && std::fabs(xk - w.previous_potential[k]) >= 5e-5 * std::fabs(xk)) {
                refresh_potentials_ = true;
                if (as.row_value[k] != 0.0) return Step::addition_test;
            }
        }
    }
    if (!refresh_potentials_) return Step::addition_test;
    return refresh_and_reenter();
}

// Compositions at the settled potentials, then the re-entry of one absent constituent.
Step MinimisationRun::refresh_and_reenter()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    for (int i = 1; i <= as.active_count; ++i) refresh_phase_composition(as.phase_list[i]);
    refresh_potentials_ = false;
    int winner = 0;
    double best = mw.amount_floor;
    double winning_offer = 0.0;
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        er.phase_activity[p] = 1.0;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (w.trial_retry_count[j] >= 2 || constituent_code(j) != ConstituentCode::candidate || er.species_amount[j] != 0.0 ||
                w.held_at_zero[j])
                continue;
            const double offer = er.mole_fraction[j] * er.phase_amount[p];
            const double threshold = std::min(0.01 * er.phase_amount[p], best);
            if (offer > threshold && offer > winning_offer) {
                winner = j;
                winning_offer = offer;
                best = offer;
            }
        }
    }
    if (winner != 0 && winning_offer > 1e-61) {
        w.phase_to_add = winner;
        w.best_gain = winning_offer;
        er.species_amount[winner] = std::min(winning_offer, 1000.0 * mw.amount_floor);
        sum_phase_amount(phase_group_data.constituent_phase[winner]);
        ++w.trial_retry_count[winner];
        reentered_ = true;
        return Step::inner_start;
    }
    for (int i = 1; i <= as.active_count; ++i) sum_phase_amount(as.phase_list[i]);
    return Step::addition_test;
}

Step MinimisationRun::addition_test()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    // Not in inner iteration 0: its potentials come from mixture phases still at their start
    // amounts, and a test that finds nothing there would end the tests of this assemblage.
    if (as.inner_iteration > 0 && as.phase_change.tests_pending && (control_.w >= 1e-8 || w.trial_step >= 1e-8) &&
        w.cycle_detected == 0 && w.trial_step != 1e-9) {
        if (minimiser_work.restart_count == 0) minimiser_work.restart_count = 1;
        change_phase_assemblage();
        if (w.phase_to_add > 0) return Step::add_phase;
        if (w.cycle_detected == 1) return Step::abandon;
    }
    return Step::step_factor;
}

Step MinimisationRun::step_factor()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    w.cycle_detected = 0;
    const RowField field;
    control_.previous_step = w.trial_step;
    step_weight_ = control_.w;
    double lambda = 1.0;
    const double tolerance = as.tolerance;
    double tracked = tolerance;
    w.best_gain = tolerance;
    w.trial_tracked_change = 0.0;
    // No species is tracked until one qualifies below.
    w.phase_to_add = 0;
    const auto track = [&](int species, double v, double v_prev) {
        if (!takes_over_tracking(v, v_prev, tracked, tolerance)) return;
        w.phase_to_add = species;
        w.best_gain = tracked = v;
        w.trial_tracked_change = v_prev;
    };
    for (int i = 1; i <= as.pure_count; ++i) {
        const int s = as.pure_list[i];
        const double xs = x(as.pure_unknown_base + i);
        const double n = er.species_amount[s];
        if (xs == 0.0 || n <= 1e-75) {
            w.amount_change[s] = 0.0;
            continue;
        }
        bool absent = false;
        const double ps = field.potential(s, absent);
        if (absent || ps - er.species_potential[s] == -kLnHuge) return Step::abandon;
        const double r = (n - xs) / n;
        const double previous = w.amount_change[s];
        w.trial_last_change = previous;
        w.amount_change[s] = r;
        if (std::fabs(r) > tolerance) {
            // An amount that would go through zero again after a step that moved it: a cycle.
            if (previous != 0.0 && r > 1.0) w.cycle_detected = 1;
            lambda = control_.limit_step(lambda, r);
        }
        track(s, r, previous);
    }
    any_jump_ = false;
    const double held = held_still_count_ > 0 ? held_amount() : 0.0;
    for (int i = 1; i <= w.free_constituent_count; ++i) {
        const int j = w.free_constituent[i];
        bool absent = false;
        const double pj = field.potential(j, absent);
        const double d = stiff_ ? (pj - er.species_potential[j]) / stiffness(j) + x(w.free_phase_unknown[i])
                                : pj - er.species_potential[j] + x(w.free_phase_unknown[i]);
        if (absent || d == -kLnHuge) {
            w.amount_change[j] = 0.0;
            continue;
        }
        force_[j] = d;
        if (held_still_[j] && !negligible_trace(j, d, held)) {
            held_still_[j] = false;
            --held_still_count_;
        }
        if (held_still_[j]) {
            w.amount_change[j] = 0.0;
            jumps_[i] = false;
            continue;
        }
        const double previous = w.amount_change[j];
        w.trial_last_change = previous;
        w.amount_change[j] = -d;
        jumps_[i] = trace_jumps(j, d);
        if (jumps_[i]) {
            any_jump_ = true;
            continue;
        }
        if (std::fabs(d) > tolerance) {
            if (previous != 0.0 && d < -1.0) w.cycle_detected = 1;
            lambda = control_.limit_step(lambda, -d);
        }
        track(j, -d, previous);
    }
    if (lambda < 1.0 && amounts_fixed_by_balance()) lambda = 1.0;
    const auto full_change = [&](int i) {
        const int j = w.free_constituent[i];
        return -w.amount_change[j] * er.species_amount[j];
    };
    lambda = limit_at_range_ends(lambda, full_change, &range_end_reached_);
    w.trial_step = control_.settle_step(lambda, as.inner_iteration);
    // A full step may grow or shrink by the scaling, a limited one only shrink; the step control
    // sees the step it chose.
    const double scaling = scaling_.next(w.free_constituent, w.free_constituent_count,
                                         [&](int i) { return w.amount_change[w.free_constituent[i]]; });
    // The step solves the mass balance too: scaled, it would scale the balance's defect along, so
    // it is scaled only while the amounts hold the balance to rounding.
    double applied = w.trial_step == 1.0 ? scaling : std::min(w.trial_step, scaling);
    if (applied > w.trial_step) {
        // A grown step keeps to the limits that bound a full one, so that no amount goes
        // through zero.
        for (int i = 1; i <= w.free_constituent_count; ++i) {
            const double r = w.amount_change[w.free_constituent[i]];
            if (r != 0.0) applied = control_.limit_step(applied, r);
        }
        for (int i = 1; i <= as.pure_count; ++i) {
            const double r = w.amount_change[as.pure_list[i]];
            if (r != 0.0) applied = control_.limit_step(applied, r);
        }
        applied = limit_at_range_ends(applied, full_change, nullptr);
        applied = std::max(applied, w.trial_step);
    }
    if (applied != w.trial_step && !balance_holds_closely()) applied = w.trial_step;
    scale_ = applied / w.trial_step;
    scaling_.took(applied);
    mixed_ = !any_jump_ && mix_full_steps();
    if (any_jump_) mixing_.reset();
    if (mixed_) {
        scale_ = 1.0;
        scaling_.reset();
    }
    return Step::apply_step;
}

// A defect compound's curvature along its composition is far above ideal mixing's near its
// reference composition (some 1e5 times at 350 K): the steps, taken with ideal mixing's, would
// overshoot there by as much and swing in sign, the step limits would hold every step to a
// thousandth, and the run would end without converging. A phase of two amounts has a curvature
// that is a multiple of ideal mixing's, so its model's own is taken exactly. False, and nothing
// set, where no listed phase is such.
bool MinimisationRun::weigh_stiff_phases()
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    stiff_ = false;
    if (defect_phases_ < 0) {
        defect_phases_ = 0;
        for (int p = 1; p <= std::min(system_counts.mixture_phase_count, kMaxMixturePhases); ++p) {
            if (model_kind(p).is_plain(ModelFamily::bdef)) ++defect_phases_;
        }
    }
    if (defect_phases_ == 0) return false;
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        if (p > kMaxMixturePhases || !model_kind(p).is_plain(ModelFamily::bdef)) continue;
        const int j1 = first_constituent(p);
        // Only the two amounts the model reads vary; the reference species holds none.
        bool two = true;
        for (int j = j1 + 2; j <= last_constituent(p); ++j) two = two && !(er.species_amount[j] > 0.0);
        if (!two) continue;
        const double n1 = er.species_amount[j1];
        const double n2 = er.species_amount[j1 + 1];
        const double n = n1 + n2;
        const double s = bdef_composition_curvature(p, n1, n2) * (n1 / n) * (n2 / n);
        if (!(s > 1.0 && std::isfinite(s))) continue;
        if (!stiff_) {
            for (int q = 1; q <= kMaxMixturePhases; ++q) stiffness_[q] = 1.0;
            stiff_ = true;
        }
        stiffness_[p] = s;
    }
    return stiff_;
}

// The curvature factor of constituent j's phase in the last step, while stiff_ is set.
double MinimisationRun::stiffness(int j) const
{
    const int p = phase_group_data.constituent_phase[j];
    return p >= 1 && p <= kMaxMixturePhases ? stiffness_[p] : 1.0;
}

// A defect phase's potentials rise without bound towards either end of its composition range
// (by RT / 4 per e-fold of the distance next to it), which the step equations, quadratic in the
// amounts, do not see: beside a pure phase their full step takes the phase through the end,
// where it does not extend, and asks the pure phase to vanish. The distances of a listed phase
// of two amounts from its ends are linear in its amounts, so they are limited as an amount is:
// the step weight, at most lambda, that shrinks neither by more than the step control lets an
// amount shrink, for the full-step changes change(i) of the free constituents by position.
// *end_reached (where given) tells whether a full step reaches an end.
template <class Change> double MinimisationRun::limit_at_range_ends(double lambda, Change change, bool* end_reached)
{
    const auto& w = iteration_work;
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    if (end_reached != nullptr) *end_reached = false;
    if (defect_phases_ == 0) return lambda;
    for (int q = 1; q <= as.active_count; ++q) {
        const int p = as.phase_list[q];
        if (p > kMaxMixturePhases || !model_kind(p).is_plain(ModelFamily::bdef)) continue;
        const int j1 = first_constituent(p);
        const double n1 = er.species_amount[j1];
        const double n2 = er.species_amount[j1 + 1];
        bool two = n1 > 0.0 && n2 > 0.0;
        for (int j = j1 + 2; j <= last_constituent(p); ++j) two = two && !(er.species_amount[j] > 0.0);
        if (!two) continue;
        double d1 = 0.0;
        double d2 = 0.0;
        for (int i = 1; i <= w.free_constituent_count; ++i) {
            const int j = w.free_constituent[i];
            if (j == j1) d1 = change(i);
            if (j == j1 + 1) d2 = change(i);
        }
        const BdefRange range = bdef_composition_range(p);
        const double n = n1 + n2;
        const double dn = d1 + d2;
        const std::array<std::array<double, 2>, 2> margins{
            {{n2 - range.low * n, d2 - range.low * dn}, {range.high * n - n2, range.high * dn - d2}}};
        for (const auto& [m, dm] : margins) {
            if (!(m > 0.0 && dm < 0.0)) continue;
            const double r = -dm / m;
            if (end_reached != nullptr && r >= 1.0) *end_reached = true;
            lambda = control_.limit_step(lambda, r);
        }
    }
    return lambda;
}

// Amounts of the free constituents and the pure phases.
double MinimisationRun::held_amount() const
{
    const auto& w = iteration_work;
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    double held = 0.0;
    for (int i = 1; i <= w.free_constituent_count; ++i) held += er.species_amount[w.free_constituent[i]];
    for (int i = 1; i <= as.pure_count; ++i) held += std::max(0.0, er.species_amount[as.pure_list[i]]);
    return held;
}

// At a slow end: two traces of a quadruplet melt whose potentials move steeply against each
// other swing at every step, and the step weight their swings keep halving holds every other
// constituent back too, up to 1e-2 RT short of the plane after thousands of damped steps (G some
// 1e-9 RT above the minimum). The negligible traces off the plane are held still and the others
// take kHeldStillSteps more damped steps, which no swing then holds back; a held trace that stops
// being negligible, or would leave its phase, moves again. Once a call; false where none is held.
bool MinimisationRun::hold_negligible_traces()
{
    if (held_still_tried_) return false;
    held_still_tried_ = true;
    const auto& w = iteration_work;
    const double held = held_amount();
    const double tolerance = assemblage_state.tolerance;
    for (int i = 1; i <= w.free_constituent_count; ++i) {
        const int j = w.free_constituent[i];
        const double d = force_[j];
        if (!(std::fabs(d) > tolerance) || !negligible_trace(j, d, held) || held_still_[j]) continue;
        held_still_[j] = true;
        ++held_still_count_;
    }
    return held_still_count_ > 0;
}

// A trace of a plain ideal phase whose step would change it by more than e times itself takes
// the amount the potentials imply at once (n exp(d), at most a trace), as the phase's refresh
// does: under the step limits it would hold the whole step back while it climbs or falls by a
// factor of about two a step.
bool MinimisationRun::trace_jumps(int j, double d) const
{
    if (!(std::fabs(d) > 1.0)) return false;
    const auto& er = equilibrium_results;
    const int p = phase_group_data.constituent_phase[j];
    if (!model_kind(p).is_plain(ModelFamily::idmx) || has_copies(p) || has_partner(p)) return false;
    return er.species_amount[j] < kTraceShare * er.phase_amount[p];
}

double MinimisationRun::jumped_amount(int j, double d) const
{
    const auto& er = equilibrium_results;
    const int p = phase_group_data.constituent_phase[j];
    return std::min(er.species_amount[j] * std::exp(std::min(d, kLnHuge)), kTraceShare * er.phase_amount[p]);
}

// A full step that holds the mass balance is recorded; from the second in a row on, the mixed
// step replaces it when it keeps to the limits of a full step.
bool MinimisationRun::mix_full_steps()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    bool regular = w.trial_step == 1.0 && w.free_constituent_count + as.pure_count <= kMaxSlots;
    // Mixing goes to any state of zero force, the saddle of an ordered form's disordered state
    // too; the plain steps leave it as ordering grows.
    for (int i = 1; i <= as.active_count && regular; ++i) regular = !is_ordered_form(as.phase_list[i]);
    for (int i = 1; i <= as.pure_count && regular; ++i) {
        const int s = as.pure_list[i];
        regular = x(as.pure_unknown_base + i) != 0.0 && er.species_amount[s] > 1e-75;
    }
    for (int i = 1; i <= w.free_constituent_count && regular; ++i) regular = er.species_amount[w.free_constituent[i]] > 0.0;
    if (!regular || !balance_holds_closely()) {
        mixing_.reset();
        return false;
    }
    const int free = w.free_constituent_count;
    const int count = free + as.pure_count;
    for (int i = 1; i <= count; ++i) mixed_ids_[i] = i <= free ? w.free_constituent[i] : as.pure_list[i - free];
    const auto amount = [&](int i) { return er.species_amount[mixed_ids_[i]]; };
    const auto change = [&](int i) { return -w.amount_change[mixed_ids_[i]] * er.species_amount[mixed_ids_[i]]; };
    if (!mixing_.record(mixed_ids_, count, amount, change, mixed_change_)) return false;
    double limit = 1.0;
    for (int i = 1; i <= count; ++i) {
        const double n = amount(i);
        const double r = -mixed_change_[i] / n;
        if (!(n + mixed_change_[i] > 0.0) || !std::isfinite(r)) return false;
        if (r != 0.0) limit = control_.limit_step(limit, r);
    }
    limit = limit_at_range_ends(limit, [&](int i) { return mixed_change_[i]; }, nullptr);
    return limit == 1.0 && mix_descends(free);
}

// Whether the mixed change goes down G as the full one does. The full step solves the step
// equations with ideal mixing's curvature H, so G's slope along any change m that holds the
// balance is -(full)' H m. Where the model's curvature is negative in some direction (a magnetic
// liquid inside its spinodal), the full steps leave the stationary point there by a growing
// share each, and the mixing, which fits the forces' zero, leads back against them to that
// saddle: the run swings between the two for its whole allowance of steps. Phases of one lattice
// only, where H is known (sum of dn_j dm_j / n_j less the phase's dN dM / N); pure phases add
// nothing to it.
bool MinimisationRun::mix_descends(int free) const
{
    const auto& w = iteration_work;
    const auto& er = equilibrium_results;
    OneBased<double, kMaxPhases> amount{};
    OneBased<double, kMaxPhases> full{};
    OneBased<double, kMaxPhases> mixed{};
    double along = 0.0;
    for (int i = 1; i <= free; ++i) {
        const int j = w.free_constituent[i];
        const int p = phase_group_data.constituent_phase[j];
        if (model_kind(p).in(ModelGroup::sub)) return true;
        const double n = er.species_amount[j];
        const double f = -w.amount_change[j] * n;
        // A stiff phase's curvature is s times ideal mixing's.
        along += stiff_ ? stiffness(j) * (f * mixed_change_[i] / n) : f * mixed_change_[i] / n;
        amount[p] += n;
        full[p] += f;
        mixed[p] += mixed_change_[i];
    }
    for (int p = 1; p <= kMaxPhases; ++p) {
        if (!(amount[p] > 0.0)) continue;
        if (stiff_ && p <= kMaxMixturePhases)
            along -= stiffness_[p] * (full[p] * mixed[p] / amount[p]);
        else
            along -= full[p] * mixed[p] / amount[p];
    }
    return along > 0.0;
}

Step MinimisationRun::apply_step()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    const double lambda = w.trial_step * scale_;
    if (mixed_) {
        const int free = w.free_constituent_count;
        for (int i = 1; i <= free; ++i) {
            const int j = w.free_constituent[i];
            const double old = er.species_amount[j];
            er.species_amount[j] = old + mixed_change_[i];
            w.amount_change[j] = old;
        }
        for (int i = 1; i <= as.pure_count; ++i) er.species_amount[as.pure_list[i]] += mixed_change_[free + i];
        full_step_ = true;
        return Step::vanishing_pure;
    }
    for (int i = 1; i <= w.free_constituent_count; ++i) {
        const int j = w.free_constituent[i];
        const double old = er.species_amount[j];
        er.species_amount[j] = jumps_[i] ? jumped_amount(j, -w.amount_change[j]) : old - w.amount_change[j] * lambda * old;
        w.amount_change[j] = old;
    }
    for (int i = 1; i <= as.pure_count; ++i) {
        const int s = as.pure_list[i];
        const double xs = x(as.pure_unknown_base + i);
        double& n = er.species_amount[s];
        if (xs == 0.0) {
            n = 1e-75;
        } else if (n <= 1e-75) {
            n = std::min(std::fabs(xs), minimiser_work.largest_amount * 1e-10);
            as.phase_change = reset_phase_change();
        } else {
            n += lambda * (xs - n);
        }
    }
    full_step_ = lambda == 1.0;
    return Step::vanishing_pure;
}

Step MinimisationRun::vanishing_pure()
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    floor_ = 1e-68;
    if (!calculation_control.input_mode.searching() && !repeat_ && control_.lower_target < control_.target) {
        mw.amount_floor = compute_amount_floor(1e-61);
        floor_ = mw.amount_floor;
        const int tracked = iteration_work.phase_to_add;
        if (!as.phase_change.tests_pending && tracked > solution_constituent_count() && tracked <= system_counts.species_count &&
            er.species_amount[tracked] < floor_) {
            er.species_amount[tracked] = 0.0;
            return Step::outer_head;
        }
    }
    return Step::vanishing_constituents;
}

Step MinimisationRun::vanishing_constituents()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    const int npot = calculation_control.potential_condition_count;
    int u = as.pure_count + w.free_constituent_count + npot;
    for (int i = 1; i <= w.free_constituent_count; ++i) {
        const int j = w.free_constituent[i];
        const double n = er.species_amount[j];
        if (!(n > 0.0 && n < floor_)) continue;
        if (n > kSmallestKept && (phase_group_data.constituent_phase[j] == kept_traces_phase_ || w.held_as_trace[j])) continue;
        if (u != as.determined_rows) {
            --u;
            er.species_amount[j] = 0.0;
            continue;
        }
        const bool one_phase = as.active_count == 1 && as.pure_count == 0 && as.determined_rows != 2;
        if (one_phase) {
            const int p = as.phase_list[1];
            bool lonely_row = false;
            for (int k = npot + 1; k <= as.determined_rows && !lonely_row; ++k) {
                bool other = false;
                for (int q = first_constituent(p); q <= last_constituent(p); ++q) {
                    if (q != j && er.species_amount[q] > floor_ && as.a(q, k) != 0.0) other = true;
                }
                lonely_row = !other;
            }
            if (lonely_row) {
                --u;
                er.species_amount[j] = 0.0;
                continue;
            }
        }
        if (basis_exchanged_) return Step::abandon;
        er.species_amount[j] = 0.0;
        int count = 0;
        const int basis_rows = one_phase ? npot : as.determined_rows;
        for (int k = 1; k <= basis_rows; ++k) w.basis_candidate[++count] = as.basis_species[k];
        for (int f = 1; f <= w.free_constituent_count; ++f) {
            const int q = w.free_constituent[f];
            if (er.species_amount[q] > 0.0) w.basis_candidate[++count] = q;
        }
        for (int k = 1; k <= as.pure_count; ++k) w.basis_candidate[++count] = as.pure_list[k];
        minimiser_work.basis_candidate_count = count;
        if (species_rank(w.basis_candidate, count, 1, as.determined_rows) < as.determined_rows) return Step::abandon;
        change_component_basis();
        basis_exchanged_ = true;
        step_start_ = StepStart::continued;
        if (as.active_count > 0) phase_added_mark_ = true;
        return Step::prepare;
    }
    minimiser_work.basis_candidate_count = u;
    return Step::phase_amounts;
}

Step MinimisationRun::phase_amounts()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    for (int i = 1; i <= as.active_count; ++i) sum_phase_amount(as.phase_list[i]);
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        if (!has_copies(p)) continue;
        const int c = linked_phase_1(p);
        if (er.phase_amount[c] > 0.0 && er.phase_amount[c] < 1e-14 * er.phase_amount[p]) {
            phase_to_remove_ = c;
            return Step::remove_phase;
        }
    }
    for (int i = 1; i <= as.active_count; ++i) {
        int p = as.phase_list[i];
        if (er.phase_amount[p] != 0.0) continue;
        if (minimiser_work.active_mixture_count == 2 && !w.mixture_may_vanish) {
            w.outer.collapsed[outer()] = true;
            return Step::abandon;
        }
        if (as.assemblage_size == 1 && w.assemblage_signature(outer())[p] == 'T') p = 0;
        if (p == vanished_phase_ && p != 0) return Step::next_trial;
        vanished_phase_ = p;
        return Step::outer_head;
    }
    for (int i = 1; i <= w.free_constituent_count; ++i) {
        const int j = w.free_constituent[i];
        w.amount_change[j] -= er.species_amount[j];
    }
    return Step::step_control;
}

// The given-volume rule on the pressure of this step.
bool MinimisationRun::pressure_settled() const
{
    const CalculationControl& cc = calculation_control;
    return qv::pressure_settled(cc.pressure, solved_pressure_, cc.volume, system_counts.gas_constituent_count,
                                equilibrium_results.phase_amount[1]);
}

Step MinimisationRun::step_control()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    StepControl& sc = control_;
    const double lambda = w.trial_step;
    const int tracked = w.phase_to_add;
    if (w.trial_tracked_change != 0.0) {
        double candidate = sc.target;
        if (lambda == 1e-9 || sc.previous_step == 1e-9) {
            candidate = sc.target;
        } else if (reentered_ || as.inner_iteration == 0 || sc.previous_step > 1e-9) {
            if (sc.exhausted(lambda)) return Step::abandon;
            candidate = sc.next_target(lambda, repeat_);
        } else if (tracked >= 1 && tracked <= solution_constituent_count() && as.phase_change.tests_pending &&
                   lambda < sc.previous_step / sc.target) {
            phase_to_remove_ = phase_group_data.constituent_phase[tracked];
            return Step::remove_phase;
        }
        const double change = tracked >= 1 ? w.amount_change[tracked] : 0.0;
        sc.adapt(candidate, w.trial_tracked_change * change <= 0.0);
    } else {
        sc.damping = StepControl::kUndamped;
    }

    if (vanishing_pure_collapses()) {
        // Steps held back by another constituent, the pure phase not moved: the collapse this
        // foresees, with the phase tests pending, takes the pure phase out and goes on with the
        // mixtures, which have not moved either; ending the trial would give up an assemblage
        // that holds the equilibrium once the pure phase is gone.
        if (vanishing_held_ && as.phase_change.tests_pending) return remove_collapsed_pure(vanishing_pure_);
        w.outer.collapsed[outer()] = true;
        return Step::abandon;
    }
    if (as.inner_iteration >= 11 && lambda < 1e-15 && lambda < sc.previous_step) {
        if (as.phase_change.tests_pending && as.pure_count > 0) {
            int smallest = 1;
            for (int i = 2; i <= as.pure_count; ++i) {
                if (x(as.pure_unknown_base + i) < x(as.pure_unknown_base + smallest)) smallest = i;
            }
            const int s = as.pure_list[smallest];
            w.phase_to_add = s;
            if (er.species_amount[s] <= 1e-15) return remove_collapsed_pure(s);
        }
        w.outer.collapsed[outer()] = true;
        return Step::abandon;
    }

    const int n = as.inner_iteration++;
    if (n == 0) return Step::inner_iteration;
    switch (sc.review_progress(n, lambda, w.cycle_detected != 0, as.phase_change.tests_pending)) {
    case StepControl::Progress::go_on: break;
    case StepControl::Progress::next_iteration: return Step::inner_iteration;
    case StepControl::Progress::abandon: return Step::abandon;
    }
    return convergence_test();
}

// The pure constituent s leaves after a step collapse; the next outer iteration goes on
// without it, one search level deeper.
Step MinimisationRun::remove_collapsed_pure(int s)
{
    iteration_work.phase_to_add = s;
    equilibrium_results.species_amount[s] = 0.0;
    ++calculation_control.input_mode.search_levels;
    one_shot_reentry_ = false;
    return Step::outer_head;
}

// Whether the assemblage holds as many amounts as the mass balance has rows, so that the full
// step goes to the only amounts this assemblage can have, and all of them positive: the limits
// that keep a step from overshooting a minimum have nothing to guard (a liquid left alone after
// its companion phases were removed would otherwise grow back by a limited share a step).
bool MinimisationRun::amounts_fixed_by_balance()
{
    const auto& w = iteration_work;
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    const CalculationControl& cc = calculation_control;
    if (cc.potential_condition_count != 0 || cc.volume > 0.0) return false;
    if (w.free_constituent_count + as.pure_count != as.determined_rows) return false;
    // Sublattice, copied and order/disorder phases keep more than their amounts: an ordered
    // form's sublattices, a copy's side of a gap.
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        if (model_kind(p).in(ModelGroup::sub) || has_copies(p) || has_partner(p)) return false;
    }
    for (int i = 1; i <= w.free_constituent_count; ++i) {
        // The full step takes n to n (1 - r).
        const double r = w.amount_change[w.free_constituent[i]];
        if (!(r < 1.0) || !std::isfinite(r)) return false;
    }
    for (int i = 1; i <= as.pure_count; ++i) {
        if (!(x(as.pure_unknown_base + i) > 0.0) || !(er.species_amount[as.pure_list[i]] > 1e-75)) return false;
    }
    return true;
}

// A pure constituent whose full step would take it below zero by many times its amount, more
// so each step, leaves the assemblage: the limited steps only shrink it by a share each, and the
// step collapse that would take it out (or end the trial) comes a dozen steps later at the same
// place.
bool MinimisationRun::vanishing_pure_collapses()
{
    const auto& as = assemblage_state;
    // A full step through a defect phase's range end foresees nothing: the phase cannot hold
    // what the pure phase would give up.
    if (range_end_reached_) {
        vanishing_pure_ = 0;
        vanishing_steps_ = 0;
        return false;
    }
    const auto& change = iteration_work.amount_change;
    int pure = 0;
    double overshoot = kVanishingOvershoot;
    for (int i = 1; i <= as.pure_count; ++i) {
        const int s = as.pure_list[i];
        if (x(as.pure_unknown_base + i) < 0.0 && change[s] > overshoot) {
            pure = s;
            overshoot = change[s];
        }
    }
    // Held: the step shrank the pure by less than kHeldShare of what its own limit allows.
    const double own_share = step_weight_ / (step_weight_ + 1.0);
    const bool held = iteration_work.trial_step * scale_ * overshoot < kHeldShare * own_share;
    if (pure != 0 && pure == vanishing_pure_ && overshoot > vanishing_overshoot_) {
        ++vanishing_steps_;
        vanishing_held_ = vanishing_held_ && held;
    } else {
        vanishing_steps_ = pure != 0 ? 1 : 0;
        vanishing_held_ = held;
    }
    vanishing_pure_ = pure;
    vanishing_overshoot_ = overshoot;
    return vanishing_steps_ >= kVanishingSteps;
}

// Whether the inner loop has converged: after a step without a tracked change (undamped) when
// no change exceeded the tolerance, after a damped one by the damped rule, and at a given volume
// only at the pressure the step was solved at. A damped run that never settles ends after 8998
// counted steps as converged with kCalcUnstable.
Step MinimisationRun::convergence_test()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    StepControl& sc = control_;
    const int damping = sc.damping;
    if (w.cycle_detected == 2 || (w.cycle_detected == 1 && !as.phase_change.tests_pending && as.phase_change.damped_steps == 0 && damping == StepControl::kUndamped))
        return Step::abandon;
    if (as.phase_change.tests_pending || (damping >= 1 && damping <= 5)) {
        if (as.phase_change.damped_steps > 0) ++as.phase_change.damped_steps;
        return Step::inner_iteration;
    }
    if (damping == StepControl::kUndamped) {
        if (!pressure_settled() || !balance_settles()) return Step::inner_iteration;
        slow_end_ = false;
        return Step::converged;
    }
    if (damped_changes_settled(w.trial_step, w.free_constituent, w.free_constituent_count, w.amount_change,
                               er.species_amount)) {
        sc.damping = StepControl::kUndamped;
        for (int i = 1; i <= as.active_count; ++i) {
            const int p = as.phase_list[i];
            bool negligible = true;
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                if (!(er.species_amount[j] < 1e-14 * minimiser_work.constituent_bound[j])) negligible = false;
            }
            if (negligible) {
                phase_to_remove_ = p;
                return Step::remove_phase;
            }
        }
        if (!pressure_settled() || !balance_settles()) return Step::inner_iteration;
        slow_end_ = false;
        return Step::converged;
    }
    if (as.phase_change.damped_steps > 8998) {
        if (hold_negligible_traces()) {
            as.phase_change.damped_steps -= kHeldStillSteps;
            return Step::inner_iteration;
        }
        ++as.phase_change.damped_steps;
        sc.damping = 2;  // a step with w at c, as after a held direction
        slow_end_ = true;
        return Step::converged;
    }
    ++as.phase_change.damped_steps;
    return Step::inner_iteration;
}

Step MinimisationRun::check_order_disorder()
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    order_check_armed_ = false;
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        if (is_disordered_order_phase(p)) {
            er.species_amount[order_constituent(p)] = 0.0;
            return solve_minimisation_step(step_start_) ? Step::prepared : Step::abandon;
        }
        if (!model_kind(p).is(ModelFamily::subo) || !has_partner(p)) continue;
        const int partner = partner_phase(p);
        for (int e = 0; e <= copy_count(partner); ++e) {
            const int c = e == 0 ? partner : copy_entry(partner, e);
            if (phase_class(c) != kPhaseCandidate || er.phase_amount[c] != 0.0) continue;
            compare_ordered_disordered(p, c, 1e-8);
            // Agreeing compositions alone, which a symmetric composition gives an ordered p as
            // well, do not make p its partner's disordered state.
            if (!shared_flag() || !sublattices_alike(p, er.species_amount, kNearlyAlike)) continue;
            iteration_work.phase_to_add = c;
            er.phase_amount[p] = 0.0;
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) er.species_amount[j] = 0.0;
            return Step::add_phase;
        }
    }
    return Step::converged;
}

Step MinimisationRun::check_copy_candidates()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    for (int i = w.candidate_last + 1; i <= w.candidate_end; ++i) {
        const int p = as.phase_list[i];
        if (!has_copies(p) || !(er.phase_driving_force[p] >= 1e-10)) continue;
        int c = linked_phase_1(p);
        const int c2 = linked_phase_2(p);
        w.phase_to_add = c;
        if (!(phase_class(c) > kPhaseTakesPart)) continue;
        if (!has_partner(p) && er.phase_driving_force[p] < 1e-7 && er.phase_amount[c] == 0.0) continue;
        if (has_partner(p) && model_kind(p).is(ModelFamily::subo)) {
            compare_ordered_disordered(p, partner_phase(p), 1e-8);
            if (shared_flag()) continue;
        }
        if (copy_count(p) > 1 && p <= c2 && er.phase_driving_force[p] < er.phase_driving_force[c2]) {
            swap_phases(p, c2);
            std::swap(er.phase_driving_force[p], er.phase_driving_force[c2]);
        }
        if (c != c2 && er.phase_amount[c] != 0.0) {
            if ((er.phase_amount[c2] != 0.0 && as.copy_reference_force[c] < kHuge) ||
                (er.phase_amount[c2] == 0.0 && phase_class(c2) == kPhaseCandidate))
                c = c2;
        }
        const double force = er.phase_driving_force[p];
        if (er.phase_amount[c] == 0.0) {
            er.phase_activity[c] = er.phase_activity[p];
            std::swap(er.phase_driving_force[c], er.phase_driving_force[p]);
            const int fp = first_constituent(p);
            const int fc = first_constituent(c);
            for (int k = 0; k <= last_constituent(p) - fp; ++k) std::swap(er.trial_amount[fp + k], er.trial_amount[fc + k]);
            w.phase_to_add = c;
            return Step::add_phase;
        }
        const double reference = as.copy_reference_force[c];
        const bool moving = !saved_restored_ && (force >= 1e-7 || reference >= 1e-7);
        if (reference >= kHuge || (moving && force <= 0.99 * reference)) {
            if (!model_kind(p).is(ModelFamily::subo) && as.assemblage_size == 1 && equivalent_sublattice_count(p) == 0) continue;
            if (force < best_seed_force_) {
                for (int j = 1; j <= system_counts.species_count; ++j) saved_amount_[j] = er.species_amount[j];
                best_seed_force_ = force;
            }
            const int fp = first_constituent(p);
            const int fc = first_constituent(c);
            for (int k = 0; k <= last_constituent(c) - fc; ++k)
                er.species_amount[fc + k] = std::min(er.mole_fraction[fp + k] * er.phase_amount[c], mw.largest_amount);
            as.copy_reference_force[c] = force;
            step_start_ = StepStart::continued;
            phase_added_mark_ = true;
            added_phase_ = c;
            saved_exists_ = true;
            return solve_minimisation_step(step_start_) ? Step::prepared : Step::abandon;
        }
        if (moving && force >= 1.01 * reference) {
            exit_code_ = kCalcNotObtained;
            return Step::exit;
        }
    }
    return Step::converged;
}

Step MinimisationRun::converged()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    if (as.determined_rows < as.row_count) {
        for (int k = as.first_open_row; k <= as.row_count; ++k) x(k) = w.proposed_potential[k];
    }
    // 0 converged, -2 converged after a slow end.
    exit_code_ = slow_end_ ? kCalcUnstable : kCalcDone;
    if (solution_constituent_count() <= 0) return Step::exit;
    if (as.active_count == 0) {
        if (w.gas_skip_flag && as.pure_count > 0) {
            for (int i = 1; i <= as.pure_count; ++i) {
                const int s = as.pure_list[i];
                if (er.species_amount[s] != 1e-75) continue;
                er.species_amount[s] = 0.0;
                w.gas_skip_flag = false;
                remove_assemblage_phase(pure_phase_standing_for(s));
                return shared_flag() ? Step::outer_head : Step::abandon;
            }
        }
    } else {
        for (int i = 1; i <= as.active_count; ++i) refresh_phase_composition(as.phase_list[i]);
        OneBased<bool, kMaxSlots> reentered{};
        for (int i = 1; i <= as.active_count; ++i) {
            const int p = as.phase_list[i];
            er.phase_activity[p] = 1.0;
            bool any = false;
            double largest = 0.0;
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                // A trace below the marker amount stays zero: an amount that small (down to
                // denormals) carries too few digits for its own potential to agree.
                const double trace = er.mole_fraction[j] * er.phase_amount[p];
                if (constituent_code(j) != ConstituentCode::candidate || er.species_amount[j] != 0.0 || !(trace > kSmallestKept) ||
                    w.held_at_zero[j])
                    continue;
                er.species_amount[j] = trace;
                reentered[j] = true;
                largest = std::max(largest, er.species_amount[j]);
                any = true;
            }
            if (!any) continue;
            // A quadruplet phase's trace shifts the potentials of the quadruplets beside it (their
            // pairs' logarithms): it is iterated in, or left out, never kept unbalanced.
            const bool iterated = keeps_site_fractions(p) || phase_attributes.quadruplet_phase[p];
            if (iterated || largest > 100.0 * minimiser_work.amount_floor) {
                if (one_shot_reentry_) {
                    sum_phase_amount(p);
                    ++calculation_control.input_mode.search_levels;
                    one_shot_reentry_ = false;
                    return Step::inner_start;
                }
                for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                    if (reentered[j]) er.species_amount[j] = 0.0;
                }
            } else if (!form_from_basis(p, reentered)) {
                for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                    if (reentered[j]) er.species_amount[j] = 0.0;
                }
            }
            sum_phase_amount(p);
        }
    }
    if (w.candidate_end < w.candidate_first) return Step::exit;
    if (order_check_armed_) {
        const Step next = check_order_disorder();
        if (next != Step::converged) return next;
    }
    if (as.determined_rows < as.row_count) {
        for (int k = calculation_control.potential_condition_count + 1; k <= as.determined_rows; ++k) {
            const double proposed = w.proposed_potential[k];
            if (std::fabs(x(k) - proposed) > 1e-7 * std::fabs(proposed)) {
                as.pinned_count = 0;
                as.first_free_row = as.first_open_row;
                for (int r = as.first_open_row; r <= as.row_count; ++r) w.proposed_potential[r] = kHuge;
                set_potential_limits();
                break;
            }
        }
    }
    if (w.trial_candidate_last != w.candidate_end) {
        compute_phase_driving_forces(w.trial_candidate_last + 1, w.candidate_end, DrivingForces::each_phase, as.row_count);
        seed_miscibility_gap_copies(w.trial_candidate_last + 1, w.candidate_end);
    }
    const Step copies = check_copy_candidates();
    if (copies != Step::converged) return copies;
    for (int i = w.simple_candidate_last + 1; i <= w.trial_candidate_last; ++i) {
        const int p = as.phase_list[i];
        if (!(er.phase_activity[p] > 0.0) || !(er.phase_driving_force[p] >= 0.0)) continue;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j)
            er.mole_fraction[j] = er.trial_amount[j] / er.phase_activity[p];
    }
    exit_code_ = slow_end_ ? kCalcUnstable : kCalcDone;
    return Step::exit;
}

// With nothing held the added phase enters with no amount, and the next outer iteration starts
// from the same empty assemblage. An addition of the same phase from exactly the state of one of
// the last two (amounts and potentials; a basis exchange can make the rows alternate) is a fixed
// point or a cycle of the outer iterations: they would repeat it until they are spent.
bool MinimisationRun::repeats_void_addition(int c)
{
    const auto& er = equilibrium_results;
    const int species = system_counts.species_count;
    const int rows = std::min(assemblage_state.row_count, kMaxComponents);
    for (const VoidAddition& v : void_additions_) {
        bool same = c == v.phase;
        for (int j = 1; j <= species && same; ++j) same = er.species_amount[j] == v.amount[j];
        for (int k = 1; k <= rows && same; ++k) same = x(k) == v.potential[k];
        if (same) return true;
    }
    VoidAddition& v = void_additions_[static_cast<std::size_t>(void_next_)];
    void_next_ = 1 - void_next_;
    v.phase = c;
    for (int j = 1; j <= species; ++j) v.amount[j] = er.species_amount[j];
    for (int k = 1; k <= rows; ++k) v.potential[k] = x(k);
    return false;
}

Step MinimisationRun::add_phase()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    const int c = w.phase_to_add;
    if (c > 1 && (as.active_count > 0 || is_mixture_phase(c))) {
        step_start_ = StepStart::continued;
        phase_added_mark_ = true;
    }
    added_phase_ = c;
    w.outer.added_off_balance[outer()] = !rows_near_their_totals();
    double total = 0.0;
    for (int i = 1; i <= as.active_count; ++i) total += er.phase_amount[as.phase_list[i]];
    if (as.pure_count > 0 && (as.active_count == 0 || total == 0.0)) {
        for (int i = 1; i <= as.pure_count; ++i) total += er.species_amount[as.pure_list[i]];
    }
    if (total == 0.0 && as.active_count == 0 && as.pure_count == 0) {
        if (repeats_void_addition(c)) {
            exit_code_ = kCalcIterationsExhausted;
            return Step::exit;
        }
    } else {
        for (VoidAddition& v : void_additions_) v.phase = 0;
    }
    // At least one share, so that a basis of potential rows only cannot divide by zero.
    const int m = std::max(1, mw.basis_candidate_count - calculation_control.potential_condition_count);
    if (is_pure_phase(c)) {
        const int s = species_standing_for(c);
        er.species_amount[s] = std::min(mw.constituent_bound[s], total / m);
        return Step::outer_head;
    }
    const double activity = er.phase_activity[c];
    double f = m;
    for (int j = first_constituent(c); j <= last_constituent(c); ++j) {
        if (!may_enter(constituent_code(j))) continue;
        er.species_amount[j] = activity > 0.0 ? er.trial_amount[j] * total / activity : 0.0;
        if (er.species_amount[j] > f * mw.constituent_bound[j]) f = er.species_amount[j] / mw.constituent_bound[j];
    }
    for (int j = first_constituent(c); j <= last_constituent(c); ++j) {
        if (may_enter(constituent_code(j))) er.species_amount[j] /= f;
    }
    er.phase_amount[c] = total / f;
    return Step::outer_head;
}

Step MinimisationRun::remove_phase()
{
    auto& w = iteration_work;
    auto& er = equilibrium_results;
    const int p = phase_to_remove_;
    int q = p;
    if (has_copies(p)) {
        const int l1 = linked_phase_1(p);
        const int l2 = linked_phase_2(p);
        if (l2 > p && er.phase_amount[l2] > 0.0)
            q = l2;
        else if (l1 > p && er.phase_amount[l1] > 0.0)
            q = l1;
    }
    const int n = outer();
    if (n >= 2) {
        AssemblageSignature& probe = w.assemblage_signature(0);
        probe = w.assemblage_signature(n);
        probe[q] = ' ';
        // A copy taken on in the last outer iteration that leaves its parent with nothing has
        // displaced it: the assemblage it leaves has the signature it was taken on from, but holds
        // the copy's composition, in another basin (the gap melt beside gas above 2400 K went back
        // to the parent's, which every trial then missed). A true cycle repeats the copy's
        // addition, which the addition's own signature test refuses.
        if (q != p && q == added_phase_ && w.assemblage_signature(n - 1) == probe) w.outer.basin_start = n;
        // An assemblage that took on a phase while a row still missed its total is no repeat: the
        // balanced state of the same phases may hold no such phase (a gas short of B took on the
        // A-B liquid, and every trial that let the liquid vanish again was refused: 701 where
        // the gas alone is the equilibrium).
        for (int m = std::max(w.outer.basin_start, 1); m < n; ++m) {
            if (w.assemblage_signature(m) == probe && !w.outer.added_off_balance[m]) {
                w.outer.collapsed[n] = true;
                return Step::abandon;
            }
        }
    }
    remove_assemblage_phase(p);
    return shared_flag() ? Step::outer_head : Step::abandon;
}

Step MinimisationRun::abandon()
{
    const auto& as = assemblage_state;
    if (calculation_control.phase_count_limit < as.assemblage_size && phase_added_mark_) {
        remove_assemblage_phase(-iteration_work.phase_to_add);
        if (shared_flag()) return Step::outer_head;
    }
    // Beyond the phase rule, a phase that holds next to nothing goes first (a gas of 1e-10 mol
    // beside a mole of liquid water, continued onto the water's own composition): taking out
    // the phase that holds the amounts would leave the other to grow them from a trace.
    if (calculation_control.phase_count_limit < as.assemblage_size) {
        if (const int p = negligible_phase(); p != 0) {
            remove_assemblage_phase(p);
            if (shared_flag()) return Step::outer_head;
        }
    }
    remove_assemblage_phase(0);
    return shared_flag() ? Step::outer_head : Step::next_trial;
}

// One pass over the species for all free rows: each row's sum takes its terms in species order.
bool MinimisationRun::balance_holds_closely() const
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    const int first = std::max(as.first_free_row, 1);
    const int last = std::min(as.row_count, kMaxComponents);
    std::array<double, kMaxComponents + 1> sum{};
    std::array<double, kMaxComponents + 1> scale{};
    for (int k = first; k <= last; ++k) scale[k] = std::fabs(as.row_value[k]);
    for (int j = 1; j <= system_counts.species_count; ++j) {
        const double n = er.species_amount[j];
        if (!(n > 0.0)) continue;
        for (int k = first; k <= last; ++k) {
            const double term = n * as.a(j, k);
            sum[k] += term;
            scale[k] = std::max(scale[k], std::fabs(term));
        }
    }
    for (int k = first; k <= last; ++k) {
        if (std::fabs(as.row_value[k] - sum[k]) > kCloseBalance * scale[k]) return false;
    }
    return true;
}

// The free rows hold their totals to the convergence tolerance (relative to the sum of the totals):
// small steps of potentials alone can settle while the amounts still miss the balance.
bool MinimisationRun::rows_balanced() const
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    double scale = 0.0;
    for (int k = as.first_free_row; k <= as.row_count; ++k) scale += std::fabs(as.row_value[k]);
    for (int k = as.first_free_row; k <= as.row_count; ++k) {
        double s = 0.0;
        for (int j = 1; j <= system_counts.species_count; ++j) {
            if (er.species_amount[j] > 0.0) s += er.species_amount[j] * as.a(j, k);
        }
        if (!(std::fabs(as.row_value[k] - s) <= kConvergedBalance * scale)) return false;
    }
    return true;
}

// Every free row within 1 % of its own total: what an assemblage that takes on a phase holds
// before its own balance is reached is no state of those phases.
bool MinimisationRun::rows_near_their_totals() const
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    for (int k = as.first_free_row; k <= as.row_count; ++k) {
        const double b = as.row_value[k];
        if (b == 0.0) continue;
        double s = 0.0;
        for (int j = 1; j <= system_counts.species_count; ++j) {
            if (er.species_amount[j] > 0.0) s += er.species_amount[j] * as.a(j, k);
        }
        if (!(std::fabs(b - s) <= 0.01 * std::fabs(b))) return false;
    }
    return true;
}

// Whether convergence may be taken: the rows are balanced, or the iterations taken on for the
// balance are spent (a state they cannot balance ends as before; a plain calculation refuses it).
bool MinimisationRun::balance_settles()
{
    if (rows_balanced()) return true;
    return ++balance_iterations_ > kBalanceIterations;
}

bool MinimisationRun::mass_balance_holds() const
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    for (int k = as.first_free_row; k <= as.row_count; ++k) {
        const double b = as.row_value[k];
        if (!(std::fabs(b) > 0.01)) continue;
        double s = 0.0;
        for (int j = 1; j <= system_counts.species_count; ++j) {
            if (er.species_amount[j] > 0.0) s += er.species_amount[j] * as.a(j, k);
        }
        if (!(std::fabs(b - s) <= 0.01 * std::fabs(s))) return false;
    }
    return true;
}

// A run that ended before any addition test starts over once from the amounts it reached. A
// failure after a miscibility-gap copy was seeded goes back to the amounts saved before the copy.
// A converged run whose last step was not a full one must still hold each free row within 1 %.
Step MinimisationRun::exit()
{
    auto& cc = calculation_control;
    auto& er = equilibrium_results;
    if (minimiser_work.restart_count == 0 && !restarted_) {
        minimiser_work.restart_count = 2;
        restarted_ = true;
        return Step::start;
    }
    if (!one_shot_reentry_ && cc.input_mode.searching()) --cc.input_mode.search_levels;
    if (exit_code_.failed() && saved_exists_ && !saved_restored_) {
        for (int j = 1; j <= system_counts.species_count; ++j) er.species_amount[j] = saved_amount_[j];
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            double sum = 0.0;
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) sum += er.species_amount[j];
            er.phase_amount[p] = sum;
        }
        outer() = 0;
        iteration_work.outer.basin_start = 1;
        step_start_ = StepStart::continued;
        phase_added_mark_ = true;
        saved_restored_ = true;
        return Step::outer_head;
    }
    if (!exit_code_.failed() && !full_step_ && !mass_balance_holds()) return Step::next_trial;
    iteration_work.iterations_taken = outer();
    iteration_work.inner_iterations_taken = inner_total_;
    cc.calculation_code = exit_code_;
    return Step::done;
}

}  // namespace

void run_minimisation_iterations(StepStart start)
{
    MinimisationRun(start).run();
}

}  // namespace qv
