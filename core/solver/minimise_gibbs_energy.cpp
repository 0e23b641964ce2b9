// The minimiser driver: set-up of one minimisation as named steps, the iterations, and the
// completion of activities, phase values and remembered amounts.
#include "solver/minimise_gibbs_energy.hpp"

#include <algorithm>
#include <cmath>

#include "data/phase_status.hpp"
#include "data/sublattice_tables.hpp"
#include "models/bdef_model.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/start/assign_phase_classes.hpp"
#include "solver/start/choose_component_basis.hpp"
#include "solver/start/classify_constituents.hpp"
#include "solver/assemblage/clear_phase_amounts.hpp"
#include "solver/start/copy_component_matrix.hpp"
#include "solver/start/drop_zero_amount_components.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/start/find_identical_constituents.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/start/minimiser_start_values.hpp"
#include "solver/start/potential_conditions_oversaturate.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/assemblage/order_copies_by_amount.hpp"
#include "solver/iterations/run_minimisation_iterations.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/target_search_state.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

// A set-up that keeps asking to start again without progress is ended with kCalcMassBalanceUnsolved.
constexpr int kMaxSetupRestarts = 50;

// Steps of one minimisation; run_step executes one and returns the next. A fresh start enters at
// setup and follows the listed order, skipping continue_start and reclassify. A continued start
// goes from continue_start straight to iterate. Backward moves are start_values to setup or
// reclassify, and restart_checks to setup.
enum class DriverStep {
    setup,            // fresh start or restart: electron option, saved row values
    continue_start,   // continued start: keep basis, codes and amounts
    classify,         // constituent codes, zero-amount components, targets
    reclassify,       // classification again after the zero-amount rows were restored
    basis,            // independent component rows
    identical,        // one member of each group of identical species
    classes,          // phase classes and the potentials of the potential rows
    start_values,     // start basis, amounts, potentials and compositions
    iterate,          // the minimisation iterations
    restart_checks,   // the first mapping step may start again from another copy
    complete,         // activities, phase values, remembered amounts
    done,
};

// Lives for one call of minimise_gibbs_energy and carries what the steps must remember across
// backward moves. restart, once set, stays set, so a continued start that was restarted is treated
// as fresh from then on.
struct DriverState {
    StartMode start_mode = kStartFresh;
    bool restart = false;
    bool use_remembered = false;
    bool first_pass = true;
    bool reclassified = false;
    int setup_restarts = 0;
    int limit_after_drop = 0;  // CalculationControl::phase_count_limit after the zero-amount drops
    bool completed = false;    // the final state's ln activities were formed by the completion
};

bool fresh_or_restart(const DriverState& d) { return d.start_mode == kStartFresh || d.restart; }
bool failed() { return calculation_control.calculation_code.failed(); }

// Discards the row values of the abandoned attempt: every component row takes its total from the
// conditions again.
void reset_rows_from_conditions()
{
    AssemblageState& s = assemblage_state;
    load_basis_rows();
    for (int k = 1; k <= system_counts.component_count; ++k) s.row_value[k] = condition_row_total(k);
}

// Marks of the first mapping step and the fresh-start candidate marks.
void prepare_marks(StartMode start_mode)
{
    const SystemCounts& c = system_counts;
    const TargetSearchState& t = target_search_state;
    MinimiserWork& m = minimiser_work;
    AssemblageState& s = assemblage_state;
    if (s.first_mapping_step) {
        int stable = 0;
        for (int p = c.first_phase; p <= c.phase_count; ++p) {
            m.phase_mark[p] = RestartMark::none;
            if (t.stable_previous[p]) ++stable;
        }
        // A copy may trigger a restart when it was absent before, the first entry of its copy list
        // was stable, it is not held out and at least two phases were stable. With copies 3 and 4
        // listed in that order, and 3 and a pure phase previously stable, only 4 is marked.
        // Outside the first mapping step the marks are left as they are, so readers test
        // first_mapping_step first.
        if (has_solution_constituents() && stable > 1) {
            for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
                const int first_copy = phase_copy_table.copy_list(p, 1);
                if (!t.stable_previous[p] && t.stable_previous[first_copy] && !is_held_out(t.boundary_mark[p])) {
                    m.phase_mark[p] = RestartMark::may_restart;
                }
            }
        }
    }
    if (start_mode == kStartFresh) {
        // A fresh start tracks no amount changes from pass to pass, whatever came before, and
        // puts the defect model's kept fractions back, so that it repeats a first calculation
        // after a read bit for bit.
        for (int j = 1; j <= c.species_count; ++j) iteration_work.amount_change[j] = 0.0;
        reset_bdef_start_fractions(default_model_records());
        for (int j = 1; j <= c.last_component_slot; ++j) s.start_candidate[j] = true;
        // Keeps the stoichiometry as it is before the set-up steps run, since they choose a new
        // basis.
        for (int k = 1; k <= c.component_count; ++k) {
            for (int j = 1; j <= c.last_component_slot; ++j) m.saved_row_stoichiometry(k, j) = s.row_stoichiometry(k, j);
        }
    }
}

DriverStep run_setup(DriverState& d)
{
    AssemblageState& s = assemblage_state;
    // The counter includes the first set-up, so 50 set-ups may run and the 51st request ends the
    // calculation. This bounds the loop between start_values and setup.
    if (++d.setup_restarts > kMaxSetupRestarts) {
        calculation_control.calculation_code = kCalcMassBalanceUnsolved;
        return DriverStep::done;
    }
    apply_electron_option();
    for (int k = 1; k <= system_counts.component_count; ++k) s.row_saved_value[k] = s.row_value[k];
    // A cycle flag left by an earlier calculation, of this system or of one read before, would
    // decide whether the first addition test is made.
    iteration_work.cycle_detected = 0;
    // Allows one reclassification again in this set-up. The reclassify step does not pass through
    // here, so the flag survives it and prevents an endless loop.
    d.reclassified = false;
    return DriverStep::classify;
}

// Conditions that alone hold a phase above activity 1 end the calculation before any start
// composition is evaluated: every trial assemblage would only fail in turn, at full cost.
bool gives_up_early()
{
    // The first mapping step is exempt and does not even make the test. Callers go on to
    // run_restart_checks, where the mapping condition is then false, so giving up cannot cause a
    // restart.
    if (assemblage_state.first_mapping_step || !potential_conditions_oversaturate()) return false;
    iteration_work.iterations_taken = 0;
    calculation_control.calculation_code = kCalcNotObtained;
    return true;
}

// Skips classification and basis choice, so it relies on the codes, basis and row counts of the
// previous state. With amounts as the target, the changed row values must be carried into the
// basis amounts; otherwise the present amounts stay.
DriverStep run_continue_start()
{
    AssemblageState& s = assemblage_state;
    MinimiserWork& m = minimiser_work;
    if (calculation_control.target_variable == TargetVariable::amounts) {
        m.largest_amount = 0.0;
        for (int k = s.first_free_row; k <= s.row_count; ++k) {
            s.basis_amount[k] = s.row_value[k];
            m.largest_amount = std::max(m.largest_amount, s.row_value[k]);
        }
    } else if (s.row_count < system_counts.component_count) {
        // Rows beyond row_count have no basis species, so an amount in them could not be balanced.
        // With row_count 3 and 5 components, rows 4 and 5 must both be exactly zero.
        for (int d = s.row_count + 1; d <= system_counts.component_count; ++d) {
            if (s.row_value[d] != 0.0) {
                calculation_control.calculation_code = kCalcMassBalanceUnsolved;
                return DriverStep::done;
            }
        }
    }
    return gives_up_early() ? DriverStep::restart_checks : DriverStep::iterate;
}

// Turns the outcome of choose_start_values into the next step. A request for a new set-up counts
// against kMaxSetupRestarts. Zero pressure is a successful end with volume 0, reached without the
// completion step, so minimise_gibbs_energy then copies the driving forces into ln_activity
// itself.
DriverStep run_start_values(DriverState& d)
{
    switch (choose_start_values(d.first_pass)) {
    case StartOutcome::restart_setup:
        return DriverStep::setup;
    case StartOutcome::failed:
        return DriverStep::done;
    case StartOutcome::pressure_zero:
        calculation_control.total_volume = 0.0;
        calculation_control.calculation_code = kCalcDone;
        return DriverStep::done;
    case StartOutcome::ready:
        break;
    }
    AssemblageState& s = assemblage_state;
    copy_component_matrix(s.row_count, s.row_count);
    // Looks for an active mixture phase with no species recorded for it, which may be due to
    // dropped zero-amount components. Skipped after a reclassification, so that a phase still
    // unrepresented then does not send the driver round again.
    if (has_solution_constituents() && !d.reclassified) {
        bool unrepresented = false;
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            unrepresented = unrepresented || (s.phase_active[p] && phase_status.species_of_phase[p] == 0);
        }
        if (unrepresented) {
            drop_zero_amount_components(ZeroComponents::find_one);
            // The limit is read after drop_zero_amount_components, and -1 is the one value that
            // leads to reclassification. Any other value lets the start go on with the present
            // rows.
            if (calculation_control.phase_count_limit == -1) {
                d.reclassified = true;  // the restored rows are not dropped again
                return DriverStep::reclassify;
            }
        }
    }
    // Tested only once the classification is settled, and before complete_start_values, whose work
    // would be wasted on a start that is given up.
    if (gives_up_early()) return DriverStep::restart_checks;
    complete_start_values(fresh_or_restart(d), d.use_remembered);
    return DriverStep::iterate;
}

// Decides between ending, completing and starting again. Only the first mapping step with solution
// constituents can restart, and each restart spends at least one may_restart mark. Marks are set
// once per minimisation, so these restarts must run out.
DriverStep run_restart_checks(DriverState& d)
{
    const SystemCounts& c = system_counts;
    EquilibriumResults& r = equilibrium_results;
    MinimiserWork& m = minimiser_work;
    const bool mapping = assemblage_state.first_mapping_step && has_solution_constituents();
    if (failed()) {
        // After a failure only a fresh start tries again. DriverState::restart need not be set for
        // it, because fresh_or_restart is already true.
        if (!(mapping && d.start_mode == kStartFresh)) return DriverStep::done;
        int p = 0;
        for (int q = c.first_phase; q <= c.mixture_phase_count && p == 0; ++q) {
            if (m.phase_mark[q] == RestartMark::may_restart) p = q;
        }
        // No mark is left to try. The failure becomes kCalcMassBalanceUnsolved, except that a
        // restart_count of 1 keeps the code the iterations gave.
        if (p == 0) {
            if (m.restart_count != 1) calculation_control.calculation_code = kCalcMassBalanceUnsolved;
            return DriverStep::done;
        }
        // Spends all open marks at once, as p is the first of them. A second failure therefore
        // finds none and ends the calculation.
        for (int q = p; q <= c.mixture_phase_count; ++q) {
            if (m.phase_mark[q] == RestartMark::may_restart) m.phase_mark[q] = RestartMark::restarted;
        }
    } else {
        if (!mapping) return DriverStep::complete;
        int p = 0;
        for (int q = c.first_phase; q <= c.mixture_phase_count && p == 0; ++q) {
            // After a success only a marked copy that has come out present calls for a restart; if
            // none has, the result stands and is completed.
            if (m.phase_mark[q] == RestartMark::may_restart && r.phase_amount[q] > 0.0) p = q;
        }
        if (p == 0) return DriverStep::complete;
        m.phase_mark[p] = RestartMark::restarted;
        // The second entry of the copy list is spent along with p. For a list 3, 4, 5 with 5
        // present, 4 loses its mark too; where p is itself the second entry, nothing more changes.
        const int second = phase_copy_table.copy_list(p, 2);
        if (m.phase_mark[second] == RestartMark::may_restart) m.phase_mark[second] = RestartMark::restarted;
        // The state just reached becomes the start of the next attempt. Phase p's amounts are
        // zeroed after the general copy, which would otherwise put them back, so the attempt
        // begins without p.
        for (int j = 1; j <= c.mixture_constituent_count; ++j) {
            r.remembered_fraction[j] = r.mole_fraction[j];
            r.remembered_amount[j] = r.species_amount[j];
        }
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) r.remembered_amount[j] = 0.0;
        d.restart = true;
        d.use_remembered = true;
    }
    AssemblageState& s = assemblage_state;
    for (int j = 1; j <= c.last_component_slot; ++j) s.start_candidate[j] = true;
    // With potential conditions the rows are not rebuilt here and keep their present values.
    if (calculation_control.potential_condition_count == 0) reset_rows_from_conditions();
    // The failed() tests of the next set-up read this code, so the failure of the abandoned
    // attempt is cleared first.
    calculation_control.calculation_code = kCalcDone;
    return DriverStep::setup;
}

// Remembered amounts and the phase values of the mixture phases.
void complete_mixture_phases()
{
    const SystemCounts& c = system_counts;
    EquilibriumResults& r = equilibrium_results;
    const AssemblageState& s = assemblage_state;
    double total = 0.0;
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) total += r.phase_amount[p];
    // Average amount per mixture phase, not below smallest_amount. With a total of 1.5 and a
    // divisor of 3, a is 0.5, and an absent phase with fractions 0.2 and 0.8 is remembered with
    // 0.1 and 0.4. Present phases keep their real amounts; absent copies and inactive phases keep
    // what was remembered earlier.
    const double a = std::max(total / (c.mixture_phase_count - c.phase_offset), minimiser_work.smallest_amount);
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        const int first = phase_table.first_constituent[p];
        const int last = phase_table.last_constituent[p];
        if (r.phase_amount[p] > 0.0) {
            for (int j = first; j <= last; ++j) r.remembered_amount[j] = r.species_amount[j];
        } else if (s.phase_active[p] && phase_copy_table.copy_count[p] == 0) {
            for (int j = first; j <= last; ++j) r.remembered_amount[j] = r.mole_fraction[j] * a;
        }
    }
    auto& value = target_search_state.phase_value;
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        const double activity = r.phase_activity[p];
        double v = 0.0;
        // The logarithm is taken only of ordinary positive activities. kHuge maps to kLnHuge, and
        // zero, negative or NaN activities map to -1e6; the negated comparison is what catches
        // NaN.
        if (activity == kHuge) {
            v = kLnHuge;
        } else if (!(activity > 0.0)) {
            v = -1e6;
        } else {
            v = std::log(activity);
        }
        const int single = phase_status.species_of_phase[p];
        // Scales the value by the unit weight of the phase's single species: ln activity -2 with
        // weight 3 gives -6. The two markers must stay exact and are not scaled.
        if (single > 0 && v != -1e6 && v != kLnHuge) v *= unit_weight(single);
        value[p] = v;
    }
    // A separate loop, so that all phase values exist before any copy list is put in order.
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        if (phase_copy_table.copy_count[p] > 0) order_copies_by_amount(p);
    }
}

// ln activities of the final state: a constituent's driving force where the iterations left
// one, else its value at the potentials of the rows.
void complete_open_activities()
{
    const SystemCounts& c = system_counts;
    const AssemblageState& s = assemblage_state;
    EquilibriumResults& r = equilibrium_results;
    // Copies the whole array first; an exact 0 then means that the iterations left no value, and
    // only those entries are computed below.
    r.ln_activity = iteration_work.driving_force;
    for (int g = c.first_phase; g <= last_phase_group(); ++g) {
        for (int j = phase_table.first_constituent[g]; j <= phase_table.last_gibbs_constituent[g]; ++j) {
            if (r.ln_activity[j] != 0.0) continue;
            const double mu0 = r.standard_potential[j];
            double v = -mu0;
            bool absent = false;
            // Sums the row potentials weighted by stoichiometry and subtracts the standard
            // potential. For mu0 = -10, one coefficient 2 and a row solution of -6, v is 10 - 12 =
            // -2. A row solution equal to kSmallestKept marks an absent component, which rules the
            // constituent out whatever v is.
            for (int k = 1; k <= s.row_count; ++k) {
                if (s.a(j, k) == 0.0) continue;
                v += s.a(j, k) * linear_solver_work.solution[k];
                absent = absent || linear_solver_work.solution[k] == kSmallestKept;
            }
            const ConstituentCode code = phase_status.constituent_code[j];
            if (!is_excluded(code)) {
                r.ln_activity[j] = absent ? -kLnHuge : v;
            } else if (status_of(j) == '#') {
                // v + mu0 recovers the bare row sum. When it is below rounding level against mu0,
                // for example under 1e-9 for mu0 = -1e5, the rows say nothing about this
                // constituent. A '#' constituent is then reported as -kLnHuge, like other excluded
                // ones.
                const bool no_field = s.row_count == 0 || std::fabs(v + mu0) < 1e-14 * std::fabs(mu0);
                r.ln_activity[j] = absent || no_field ? -kLnHuge : v;
            } else {
                r.ln_activity[j] = -kLnHuge;
            }
        }
    }
    const PhaseHeaderData& h = phase_header_data;
    const double t = calculation_control.temperature;
    // Adds a + b/T, so a = 1 and b = 1000 at T = 500 add 3. Entries at -kLnHuge are left alone,
    // because complete_phase_values recognises that marker by exact equality.
    for (int i = 1; i <= h.log10_term_count; ++i) {
        const int j = h.log10_term_constituent[i];
        if (r.ln_activity[j] != -kLnHuge) r.ln_activity[j] += h.log10_term_a[i] + h.log10_term_b[i] / t;
    }
}

// Phase values and stable flags of all phases.
void complete_phase_values()
{
    const SystemCounts& c = system_counts;
    EquilibriumResults& r = equilibrium_results;
    AssemblageState& s = assemblage_state;
    TargetSearchState& t = target_search_state;
    const bool mapping = s.first_mapping_step;
    // Mixture phases arrive with the value set by complete_mixture_phases. Pure phases get theirs
    // here from ln_activity, which must therefore be complete. A pure phase that is present has
    // the value 0, that is activity 1.
    for (int p = c.first_phase; p <= c.phase_count; ++p) {
        double v = t.phase_value[p];
        double amount = 0.0;
        const bool pure = p > c.mixture_phase_count;
        const int species = pure ? phase_status.species_of_phase[p] : 0;
        if (pure) {
            if (r.species_amount[species] > 0.0) {
                v = 0.0;
            } else {
                v = r.ln_activity[species] == -kLnHuge ? -1e6 : r.ln_activity[species] * unit_weight(species);
            }
            t.phase_value[p] = v;
            // An amount of exactly kSmallestKept is a marker, not a real quantity. The species is
            // recorded as pinned, and its amount is zeroed before it is read below, so it does not
            // flag the phase stable.
            if (r.species_amount[species] == kSmallestKept) {
                if (s.pinned_count < kMaxComponents) s.pinned_species[++s.pinned_count] = species;
                --calculation_control.phase_count_limit;
                r.ln_activity[species] = 0.0;
                r.species_amount[species] = 0.0;
            }
            amount = r.species_amount[species];
        } else {
            amount = r.phase_amount[p];
        }
        // An earlier stable flag survives only in the first mapping step and only while the value
        // exceeds 1e-7; a positive amount sets the flag regardless. A previously stable phase with
        // amount 0 thus stays stable at 1e-6 but not at 1e-8.
        bool f = mapping && t.stable_previous[p];
        if (!(v > 1e-7)) f = false;
        if (amount > 0.0) f = true;
        t.stable_now[p] = f;
        // Moves an unstable pure phase just below zero, so that a value of exactly 0 occurs among
        // pure phases only with the stable flag.
        if (pure && !f && std::fabs(v) < 1e-14) t.phase_value[p] = -1e-14;
    }
}

// The constant-volume pressure mark, and the amounts the potential conditions supplied.
void complete_conditions()
{
    const SystemCounts& c = system_counts;
    const EquilibriumResults& r = equilibrium_results;
    const AssemblageState& s = assemblage_state;
    CalculationControl& control = calculation_control;
    ConditionList& list = condition_list;
    // With a fixed volume and phase 1 a candidate that did not form, the pressure is reported as
    // 0. The return also leaves the condition amounts below untouched.
    if (control.volume > 0.0 && c.gas_constituent_count > 0 && phase_status.phase_state[1] == kPhaseCandidate && r.phase_amount[1] == 0.0) {
        control.pressure = 0.0;
        return;
    }
    if (control.potential_condition_count == 0 || !(control.pressure > 0.0)) return;
    // What a potential condition supplied is the amount of component k in the equilibrium species
    // less what the amount conditions brought in: 3 held and 1 given leave 2.
    for (int k = 1; k <= control.potential_condition_count && k <= kMaxComponents; ++k) {
        double sum = 0.0;
        for (int j = 1; j <= c.species_count; ++j) {
            if (!(r.species_amount[j] > 0.0)) continue;
            const double term = r.species_amount[j] * s.a(j, k);
            sum = cut_sum(sum + term, term, 1e10);
        }
        for (int i = 1; i <= list.condition_count; ++i) {
            if (!gives_amount(list.kind[i])) continue;
            const double term = list.internal_value[i] * s.a(list.slot[i], k);
            sum = cut_sum(sum - term, term, 1e10);
        }
        const int j = s.basis_species[k];
        const int g = group_of(j);
        // Applies only when the row's basis species belongs to a plain subi phase and has that
        // phase's marked constituent on sublattice 2. A nonzero coefficient is required because it
        // is the divisor: a sum of 6 with phase factor 1 and coefficient 2 becomes 3.
        if (g <= c.mixture_phase_count && model_kind(g).is_plain(ModelFamily::subi) && j <= last_species_constituent(g) &&
            sublattice_table.ionic_marker[g] > 0 &&
            sublattice_table.constituent_sublattice_index(j, 2) == sublattice_table.ionic_marker[g] && s.a(j, k) != 0.0) {
            // A vacancy end member's row entries carry the site number Q.
            sum = sum * s.phase_factor[g] / s.a(j, k);
        }
        list.internal_value[s.potential_conditions[k]] = sum;
    }
    // Rescales the condition values last, since the balances above need them unscaled. An entry
    // gets one conversion at most: a per-site factor of 0.5 turns 4 into 2, and only without such
    // a factor may the value be divided by the charge.
    for (int i = 1; i <= list.condition_count; ++i) {
        const int slot = list.slot[i];
        const double per_site = per_site_factor(slot);
        if (per_site != 1.0) {
            list.internal_value[i] *= per_site;
            continue;
        }
        const int g = group_of(slot);
        if (scales_condition_amounts(g) && slot <= last_species_constituent(g)) list.internal_value[i] /= species_table.charge[slot];
    }
}

// The order matters: complete_phase_values reads the mixture values and the ln activities formed
// by the two calls before it, and complete_conditions uses the amounts left after pinned species
// were zeroed.
DriverStep run_complete(DriverState& d)
{
    if (has_solution_constituents()) {
        if (assemblage_state.first_mapping_step) {
            for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
                // Any mark counts here, spent or not, so active copies considered for a restart
                // end as taking part.
                if (assemblage_state.phase_active[p] && minimiser_work.phase_mark[p] != RestartMark::none) {
                    phase_status.phase_state[p] = kPhaseTakesPart;
                }
            }
        }
        complete_mixture_phases();
    }
    complete_open_activities();
    // Keeps minimise_gibbs_energy from overwriting the completed activities with the bare driving
    // forces.
    d.completed = true;
    complete_phase_values();
    complete_conditions();
    assemblage_state.first_open_row = minimiser_work.free_component_count - d.limit_after_drop;
    return DriverStep::done;
}

// Runs a single step and names its successor. A failure in classification or basis choice ends the
// driver at once, whereas one in the iterations goes through restart_checks, which may try again.
DriverStep run_step(DriverStep step, DriverState& d)
{
    switch (step) {
    case DriverStep::setup:
        return run_setup(d);
    case DriverStep::continue_start:
        return run_continue_start();
    case DriverStep::classify:
    case DriverStep::reclassify:
        classify_constituents(step == DriverStep::reclassify, step == DriverStep::reclassify);
        // Recorded after the ordinary classification only. A reclassification leaves the earlier
        // limit in place for run_complete.
        if (step == DriverStep::classify) d.limit_after_drop = calculation_control.phase_count_limit;
        return failed() ? DriverStep::done : DriverStep::basis;
    case DriverStep::basis:
        choose_component_basis();
        return failed() ? DriverStep::done : DriverStep::identical;
    case DriverStep::identical:
        if (system_counts.phase_count > 2) find_identical_constituents();
        return DriverStep::classes;
    case DriverStep::classes:
        assign_phase_classes();
        set_potential_row_potentials();
        clear_phase_amounts();
        return DriverStep::start_values;
    case DriverStep::start_values:
        return run_start_values(d);
    case DriverStep::iterate:
        // Cleared before each run of the iterations, so that restart_checks does not see a count
        // from an earlier attempt.
        minimiser_work.restart_count = 0;
        run_minimisation_iterations(fresh_or_restart(d) ? StepStart::fresh : StepStart::continued);
        minimiser_work.balanced_start_phase = 0;  // also where no step was prepared
        return DriverStep::restart_checks;
    case DriverStep::restart_checks:
        return run_restart_checks(d);
    case DriverStep::complete:
        return run_complete(d);
    case DriverStep::done:
        break;
    }
    return DriverStep::done;
}

}  // namespace

// Sets the evaluation conditions before the standard energies are computed from them, then drives
// run_step until done. DriverState is new in each call, so restart counts and flags do not carry
// over between minimisations.
void minimise_gibbs_energy(StartMode start_mode)
{
    CalculationControl& control = calculation_control;
    evaluation_state.evaluation_pressure = control.pressure;
    evaluation_state.evaluation_temperature = control.temperature;
    (void)compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count);  // unbuilt data are refused before the solver runs
    // Trials are replayed within one minimisation only.
    for (int p = 1; p <= kMaxMixturePhases; ++p) iteration_work.trial_replay[p].kept = false;
    iteration_work.trial_replays_taken = 0;

    DriverState d;
    d.start_mode = start_mode;
    prepare_marks(start_mode);
    DriverStep step = start_mode == kStartFresh ? DriverStep::setup : DriverStep::continue_start;
    while (step != DriverStep::done) step = run_step(step, d);
    // The final state's ln activities, from the iterations' driving forces; a minimisation that
    // failed leaves them as they stand.
    if (!d.completed) equilibrium_results.ln_activity = iteration_work.driving_force;
}

}  // namespace qv
