// Start values of the minimiser: a linear-programme-like choice of basis constituents, then the
// potentials, start compositions and bounds that the iterations start from.
#include "solver/start/minimiser_start_values.hpp"

#include <algorithm>
#include <cmath>

#include "data/phase_model_extras.hpp"
#include "data/phase_status.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/start/balance_ideal_phase_start.hpp"
#include "solver/start/compute_start_potentials.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/start/evaluate_start_composition.hpp"
#include "solver/shared/start_choice_state.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solve_basis_amounts.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

// Builds a first basis with one constituent per mass-balance row, improves it by single exchanges
// while a candidate shows enough driving force, and derives potentials, phase compositions and
// growth bounds from the result. choose_start_values settles the basis and must succeed before
// complete_start_values, which reads the amounts it leaves in row_value. The basis itself is kept
// in assemblage_state.basis_species and changed in place during trials. The entries of
// linear_solver_work.solution are shared: they hold basis amounts at some moments and potentials
// at others, so the order of the solve calls matters.
constexpr int kHistorySize = kStartChoiceHistory;
// A start choice that keeps finding new bases is ended here; each step enters or bars one
// constituent, so a sound choice needs far fewer.
constexpr int kMaxChoiceSteps = 1000;

auto& code() { return phase_status.constituent_code; }
// Reads the solution vector as basis amounts. That holds after solve_basis_amounts; once
// compute_start_potentials has run, the same entries are read as potentials by candidate_force.
double& amount(int k) { return linear_solver_work.solution[k]; }

// Loops over basis amounts run from here to last_row(). If last_row() is smaller, there are no
// such rows and the loops do nothing.
int first_row() { return assemblage_state.first_free_row; }
int last_row() { return assemblage_state.row_count; }

// Compares two bases as sets, since a basis is the same whichever row holds which constituent: {3,
// 8, 5} matches {8, 5, 3}.
bool texts_match(const BasisText& a, const BasisText& b)
{
    for (int k = first_row(); k <= last_row(); ++k) {
        bool found = false;
        for (int m = first_row(); m <= last_row() && !found; ++m) found = a.field[k] == b.field[m];
        if (!found) return false;
    }
    return true;
}

bool is_gas(int j) { return j >= 1 && j <= system_counts.gas_constituent_count; }


// Code-5 constituents can enter the basis in the first pass alone, which is why
// replace_code5_basis has to deal with them before the basis is final.
bool is_candidate_code(int j, bool first_pass) { return code()[j] == ConstituentCode::candidate || (first_pass && code()[j] == ConstituentCode::takes_part); }

// A representative for every mass-balance row; false when a row has none.
bool choose_representatives(bool first_pass)
{
    AssemblageState& s = assemblage_state;
    for (int k = first_row(); k <= last_row(); ++k) {
        int chosen = 0;
        int lowest = 0;
        // The scan runs downwards, so chosen becomes the highest-numbered candidate found in row k
        // alone, while lowest ends as the lowest-numbered candidate with a share in the row. With
        // 4 in rows 1 and 2, and 9 and 12 in row 2 alone, row 2 gets 12; without 9 and 12 it gets
        // 4.
        for (int j = system_counts.last_component_slot; j >= 1; --j) {
            if (!is_candidate_code(j, first_pass) || s.a(j, k) == 0.0) continue;
            lowest = j;
            bool alone = true;
            for (int r = 1; r <= s.row_count && alone; ++r) alone = r == k || s.a(j, r) == 0.0;
            if (alone && chosen == 0) chosen = j;
        }
        if (chosen == 0) chosen = lowest;
        if (chosen == 0) return false;
        s.basis_species[k] = chosen;
        // The first amount assumes that the representative fills its row by itself: a total of 6
        // with coefficient 2 gives 3. The coefficient cannot be zero, because the scan passes over
        // such constituents.
        amount(k) = s.row_value[k] / s.a(chosen, k);
        start_choice_state.history[1].field[k] = chosen;
    }
    start_choice_state.history_count = 1;
    return true;
}

// Totals and coefficients are put back together, and for the dependent rows beyond row_count too,
// because a total has meaning only with the coefficients of the same set of rows.
void restore_saved_rows()
{
    AssemblageState& s = assemblage_state;
    for (int k = 1; k <= system_counts.component_count; ++k) {
        s.row_value[k] = s.row_saved_value[k];
        for (int j = 1; j <= system_counts.last_component_slot; ++j) {
            s.row_stoichiometry(k, j) = minimiser_work.saved_row_stoichiometry(k, j);
        }
    }
}

// The pressure of a given volume from the gas amounts of the basis.
void update_constant_volume_pressure()
{
    CalculationControl& control = calculation_control;
    const AssemblageState& s = assemblage_state;
    double gas = 0.0;
    for (int k = first_row(); k <= last_row(); ++k) {
        if (is_gas(s.basis_species[k])) gas += amount(k);
    }
    // Ideal gas law, p = nRT/V, with n the sum of the gas amounts in the basis. Gases held by
    // potential conditions have no amount here and are added below through their partial
    // pressures.
    double p = 0.01 * control.rt * gas / control.volume;
    for (int k = 1; k <= control.potential_condition_count; ++k) {
        // The row value of a conditioned gas is a logarithm of its partial pressure in the user's
        // unit, so a value of 0 adds one such unit, converted to the internal one.
        if (is_gas(s.basis_species[k])) p += std::exp(s.row_value[k]) * user_to_internal(UnitKind::pressure);
    }
    // The ln term of the potential rows only applies once there is a pressure.
    for (int k = 1; k <= control.potential_condition_count; ++k) {
        const int j = s.basis_species[k];
        double pi = s.row_value[k] + equilibrium_results.standard_potential[j];
        if (is_gas(j) && p > 0.0) pi -= std::log(p * internal_to_user(UnitKind::pressure));
        linear_solver_work.solution[k] = pi;
    }
    if (p == 0.0) p = 1.0;
    control.pressure = p;
    evaluation_state.evaluation_pressure = p;
    (void)compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count);
}

// Driving force per component unit of a candidate in the field of the potentials.
double candidate_force(int j, int group)
{
    const AssemblageState& s = assemblage_state;
    const EquilibriumResults& r = equilibrium_results;
    double d = -r.standard_potential[j];
    for (int k = 1; k <= s.row_count; ++k) d += s.a(j, k) * linear_solver_work.solution[k];
    // Solutes of an aqueous phase have the logarithm of solvent fraction times solvent factor
    // taken off; the solvent, the phase's first constituent, does not. While the solvent fraction
    // is still zero the factor is used alone, which avoids the logarithm of zero.
    if (group <= system_counts.mixture_phase_count && is_aqueous_phase(group) && j != phase_table.first_constituent[group]) {
        const double x1 = r.mole_fraction[phase_table.first_constituent[group]];
        const double sf = reference_state_data.solvent_factor[group];
        d = x1 > 0.0 ? d - std::log(x1 * sf) : d - std::log(sf);
    }
    return d * unit_weight(j);
}

// Searches from row 1, not from first_row(), so that species held by the potential rows also count
// as basis members and are not offered for entry again.
bool is_basis_species(int j)
{
    for (int k = 1; k <= assemblage_state.row_count; ++k) {
        if (assemblage_state.basis_species[k] == j) return true;
    }
    return false;
}

// False for a constituent made up by the potential rows alone. No mass balance would fix its
// amount, so select_candidate passes over it when there are potential conditions.
bool in_mass_balance(int j)
{
    for (int k = first_row(); k <= last_row(); ++k) {
        if (assemblage_state.a(j, k) != 0.0) return true;
    }
    return false;
}

// A mixture phase with copies takes part in the choice only while its copies are empty.
bool copies_allow(int p)
{
    if (p > system_counts.mixture_phase_count || phase_copy_table.copy_count[p] == 0) return true;
    const int e1 = phase_copy_table.copy_list(p, 1);
    const int e2 = phase_copy_table.copy_list(p, 2);
    const auto& r = equilibrium_results;
    if (r.phase_amount[e1] != 0.0 || r.phase_amount[e2] != 0.0) return false;
    const PhaseClass cls = phase_status.phase_state[p];
    return cls == kPhaseCandidate || (cls == kPhaseTakesPart && phase_status.phase_state[e1] < kPhaseCandidate && phase_status.phase_state[e2] < kPhaseCandidate);
}

// Returns the constituent with the largest force above the threshold, or 0 when the basis needs no
// further exchange. The forces are also stored in driving_force, where run_choice_step and
// complete_start_values read them later. The potentials must be in the solution vector when this
// is called.
int select_candidate(double threshold, bool first_pass)
{
    const SystemCounts& c = system_counts;
    const AssemblageState& s = assemblage_state;
    const bool potential_rows = calculation_control.potential_condition_count > 0;
    double best = threshold;
    int chosen = 0;
    for (int g = c.first_phase; g <= last_phase_group(); ++g) {
        if (!copies_allow(g)) continue;
        for (int j = phase_table.first_constituent[g]; j <= phase_table.last_constituent[g]; ++j) {
            if (start_choice_state.electron_marked[j] || !s.start_candidate[j] || !is_candidate_code(j, first_pass)) continue;
            if (is_basis_species(j) || (potential_rows && !in_mass_balance(j))) continue;
            const double d = candidate_force(j, g);
            iteration_work.driving_force[j] = d;
            const bool solution = j < c.first_condensed_constituent;
            // A solution constituent needs a force of at least 1e-6 whatever the threshold: with a
            // threshold of 1e-15, a force of 1e-8 lets a condensed constituent enter but not a
            // solution one. The negated comparison also drops a force that is not a number.
            if (solution && !(d >= std::max(best - 1e-15 * std::fabs(best), 1e-6))) continue;
            // On a tie within rounding the later solution constituent replaces the earlier choice,
            // whereas a condensed one must have a strictly larger force.
            if (d > best || (solution && std::fabs(d - best) < 1e-15 * std::fabs(best))) {
                best = d;
                chosen = j;
            }
        }
    }
    return chosen;
}

// Copies the newest history text into the next entry and returns its index; `earlier` gets the
// number of entries before the one copied from.
int copy_newest_text(int& earlier)
{
    // A full history drops its oldest entry. With N entries, the shift leaves the newest text in
    // N-1, it is copied to N, and N-2 earlier ones remain for comparison. When not full, a count
    // of 4 becomes 5, entry 5 repeats entry 4, and earlier is 3.
    if (start_choice_state.history_count == kHistorySize) {
        for (int e = 2; e <= kHistorySize; ++e) start_choice_state.history[e - 1] = start_choice_state.history[e];
        start_choice_state.history[kHistorySize] = start_choice_state.history[kHistorySize - 1];
        earlier = kHistorySize - 2;
        return kHistorySize;
    }
    earlier = start_choice_state.history_count - 1;
    ++start_choice_state.history_count;
    start_choice_state.history[start_choice_state.history_count] = start_choice_state.history[start_choice_state.history_count - 1];
    return start_choice_state.history_count;
}

bool special_free(int b)
{
    for (int k = 1; k <= system_counts.component_count; ++k) {
        if (phase_model_extras.component_symbol_flag[k] && stoichiometry_data.stoichiometry(b, k) != 0.0) return false;
    }
    return true;
}

// Solves for the amounts of the basis as it stands in basis_species, so the caller must put the
// trial constituent in first and take it out again on failure. A negative amount is accepted only
// where the row total is itself negative: a row of -2 may hold -2, a row of 0 or 3 may not.
bool trial_feasible()
{
    const AssemblageState& s = assemblage_state;
    if (!solve_basis_amounts()) return false;
    for (int k = first_row(); k <= last_row(); ++k) {
        if (s.row_value[k] >= 0.0 && amount(k) < 0.0) return false;
    }
    return true;
}

// Takes b out of the choice for the current run, together with its counterparts in the copies of
// its phase, which could otherwise enter in its place with the same composition.
void bar_candidate(int b)
{
    AssemblageState& s = assemblage_state;
    auto bar = [&](int j) {
        if (!s.start_candidate[j]) return;  // already on the list
        s.start_candidate[j] = false;
        // Recording just those slots that were still start candidates lets choose_start_values set
        // the whole list back to true without admitting one that was excluded beforehand.
        start_choice_state.barred[++start_choice_state.barred_count] = j;
    };
    bar(b);
    const int p = group_of(b);
    if (b < system_counts.first_condensed_constituent && phase_copy_table.copy_count[p] > 0) {
        // Counterparts share the position within their phase: with offset 10, constituent 13 has
        // position 3, and in a copy with offset 40 it is 43.
        const int position = b - phase_table.constituent_offset[p];
        for (int e = 1; e <= phase_copy_table.copy_count[p]; ++e) {
            const int q = phase_copy_table.copy_list(p, e);
            const int j = phase_table.constituent_offset[q] + position;
            if (j <= phase_table.last_constituent[q]) bar(j);
        }
    }
}

enum class ChoiceResult { ended, next_step };

// One choice step.
ChoiceResult run_choice_step(bool first_pass)
{
    AssemblageState& s = assemblage_state;
    const SystemCounts& c = system_counts;
    // The pressure follows from the gas amounts of the current basis, so it is renewed at each
    // step, while the solution vector still holds those amounts.
    if (calculation_control.volume > 0.0) update_constant_volume_pressure();

    // The amounts are copied out because the solution vector is read as potentials after the next
    // call.
    OneBased<double, kMaxComponents> amounts{};
    for (int k = first_row(); k <= last_row(); ++k) amounts[k] = amount(k);
    compute_start_potentials(amounts);

    // Lowered to 1e-15 as soon as one free row has a potential of ordinary size. If they are all
    // 1e11 or more in magnitude, neighbouring doubles lie about 1.5e-5 apart and smaller forces
    // would be rounding noise, so 1e-4 stays.
    double threshold = 1e-4;
    for (int k = first_row(); k <= last_row(); ++k) {
        if (!(std::fabs(linear_solver_work.solution[k]) >= 1e11)) threshold = 1e-15;
    }
    const int b = select_candidate(threshold, first_pass);
    // The solution vector holds potentials at this point; solving once more puts the basis amounts
    // back for clear_small_amounts and the later checks.
    if (b == 0) {
        (void)solve_basis_amounts();
        return ChoiceResult::ended;
    }

    int earlier = 0;
    const int text = copy_newest_text(earlier);
    const double force = iteration_work.driving_force[b];
    bool bar_mark = false;
    int fallback = 0;
    // Tries b in place of the basis constituent of one row after another. A feasible exchange that
    // gives b a positive amount, or falls in a row with a negative total, is taken at once; a
    // feasible one with zero amount is kept as a fallback, the last such row winning.
    for (int r = first_row(); r <= last_row(); ++r) {
        const int previous_field = start_choice_state.history[text].field[r];
        start_choice_state.history[text].field[r] = b;
        bool cycle = false;
        // An exchange leading back to an earlier basis is refused, since the choice could circle
        // for ever. If {2, 9} was held before and the basis is now {2, 5}, then 9 may not replace
        // 5.
        for (int e = 1; e <= earlier && !cycle; ++e) cycle = texts_match(start_choice_state.history[text], start_choice_state.history[e]);
        if (cycle) {
            const int g = group_of(b);
            // The mark has an effect only if no row accepts b in the end, because an accepted
            // exchange returns before it is looked at.
            if (b <= c.mixture_constituent_count && force <= 1e10 &&
                (b == 1 || is_aqueous_phase(g) || special_free(b))) {
                bar_mark = true;
            }
            start_choice_state.history[text].field[r] = previous_field;
            continue;
        }
        const int previous = s.basis_species[r];
        s.basis_species[r] = b;
        if (trial_feasible()) {
            if (amount(r) > 0.0 || s.row_value[r] < 0.0) return ChoiceResult::next_step;
            fallback = r;
        }
        // Basis and history text are both reset, so that the trial in the next row differs from
        // the current basis by one constituent again.
        s.basis_species[r] = previous;
        start_choice_state.history[text].field[r] = previous_field;
    }
    if (fallback != 0) {
        // The solution vector still holds the amounts of the last trial, so the basis is solved
        // again after the fallback exchange.
        s.basis_species[fallback] = b;
        start_choice_state.history[text].field[fallback] = b;
        (void)solve_basis_amounts();
        return ChoiceResult::next_step;
    }
    (void)solve_basis_amounts();
    // Slots above species_count are not species. A positive amount there means that part of a
    // balance is not yet carried by real constituents, so b is barred and another candidate is
    // sought instead of ending.
    bool stranded_component = false;
    for (int k = first_row(); k <= last_row(); ++k) {
        if (s.basis_species[k] > c.species_count && amount(k) > 1e-15) stranded_component = true;
    }
    if (bar_mark || stranded_component) {
        bar_candidate(b);
        return ChoiceResult::next_step;
    }
    return ChoiceResult::ended;
}

void run_start_choice(bool first_pass)
{
    int steps = 0;
    // A barring counts as a step too. At the limit the loop stops with the basis reached so far,
    // and check_and_store_amounts decides whether it is usable.
    while (run_choice_step(first_pass) == ChoiceResult::next_step && ++steps < kMaxChoiceSteps) {
    }
}

// Tiny basis amounts are cut to zero, relative to the row totals.
void clear_small_amounts()
{
    const AssemblageState& s = assemblage_state;
    double a_max = 0.0;
    for (int k = first_row(); k <= last_row(); ++k) a_max = std::max(a_max, amount(k));
    // Amounts from this limit upwards are left untouched: a largest amount of 50 gives 0.005, one
    // of 5000 gives the cap of 0.1.
    const double limit = std::min(1e-4 * a_max, 0.1);
    for (int k = first_row(); k <= last_row(); ++k) {
        double a = amount(k);
        if (!(a > 0.0 && a < limit)) continue;
        // Removes rounding noise beyond ten decimals: 0.0025000000000001 becomes 0.0025, but a
        // value with real digits further on differs by more than 1e-10 of itself and is kept.
        const double truncated = std::trunc(a * 1e10) / 1e10;
        if (std::fabs(truncated - a) < 1e-10 * a) a = truncated;
        const int j = s.basis_species[k];
        // If the constituent has no share in its own row, the row total says nothing about its
        // size, and an amount above 1e-15 is kept.
        if (!(s.a(j, k) == 0.0 && a > 1e-15)) {
            const double b = s.row_value[k];
            // The cut depends on how large the row total is. With a largest amount of 50, a total
            // of 20 cuts amounts below 2e-14 and a total of 0.001 those below 1e-12; in a row with
            // zero total, candidates below 1e-12 are cut.
            if (std::fabs(b) > 1e-4 * a_max) {
                if (a < 1e-15 * std::fabs(b)) a = 0.0;
            } else if (b != 0.0) {
                if (a < 1e-9 * std::fabs(b)) a = 0.0;
            } else if (code()[j] == ConstituentCode::candidate && a < 1e-12) {
                a = 0.0;
            }
        }
        amount(k) = a;
    }
}

bool same_rows(int a, int b)
{
    for (int k = 1; k <= assemblage_state.row_count; ++k) {
        if (assemblage_state.a(a, k) != assemblage_state.a(b, k)) return false;
    }
    return true;
}

// A code-7 slot with exactly the composition of j; slots of a phase whose later copy has class 3 are passed.
int equal_composition_slot(int j)
{
    const SystemCounts& c = system_counts;
    for (int m = 1; m <= c.last_component_slot; ++m) {
        if (code()[m] != ConstituentCode::candidate || !same_rows(m, j)) continue;
        if (m <= c.mixture_constituent_count) {
            const int q = group_of(m);
            bool later_class_3 = false;
            for (int e = 0; e <= phase_copy_table.copy_count[q]; ++e) {
                const int other = phase_copy_table.copy_list(q, e);
                later_class_3 = later_class_3 || (other > q && phase_status.phase_state[other] == kPhaseCandidate);
            }
            if (later_class_3) continue;
        }
        return m;
    }
    return 0;
}

// go_on accepts the basis, choose_again repeats the choice after a code-5 constituent was swapped
// for an equal candidate, and restart_setup hands back to the caller because no such swap was
// made.
enum class Code5Result { go_on, choose_again, restart_setup };

// Basis constituents that may take part but are no start candidates.
Code5Result replace_code5_basis(bool& first_pass)
{
    AssemblageState& s = assemblage_state;
    auto holds_code5 = [&](int k) {
        const int j = s.basis_species[k];
        return j >= 1 && j <= system_counts.species_count && code()[j] == ConstituentCode::takes_part && amount(k) > 0.0;
    };
    if (first_pass) {
        bool replaced = false;
        for (int k = first_row(); k <= last_row(); ++k) {
            if (!holds_code5(k)) continue;
            // The substitute has the same coefficients in the rows, so the amounts already solved
            // stay valid after the swap. A row with a negative total is not swapped and leads to a
            // restart.
            const int slot = s.row_value[k] < 0.0 ? 0 : equal_composition_slot(s.basis_species[k]);
            if (slot == 0) {
                // Cleared before returning, so that the renewed setup no longer counts code-5
                // constituents as candidates.
                first_pass = false;
                if (stoichiometry_data.has_subi_phase) restore_saved_rows();
                return Code5Result::restart_setup;
            }
            s.basis_species[k] = slot;
            first_pass = false;
            replaced = true;
        }
        first_pass = false;
        return replaced ? Code5Result::choose_again : Code5Result::go_on;
    }
    for (int k = first_row(); k <= last_row(); ++k) {
        if (!holds_code5(k)) continue;
        if (calculation_control.potential_condition_count == 0) {
            for (int r = 1; r <= system_counts.component_count; ++r) {
                for (int j = 1; j <= system_counts.last_component_slot; ++j) s.row_stoichiometry(r, j) = basis_stoichiometry(r, j);
            }
            for (int r = 1; r <= system_counts.component_count; ++r) s.row_value[r] = condition_row_total(r);
        }
        return Code5Result::restart_setup;
    }
    return Code5Result::go_on;
}

// The final basis amounts, and the totals of the dependent rows they imply.
bool check_and_store_amounts()
{
    AssemblageState& s = assemblage_state;
    MinimiserWork& m = minimiser_work;
    const SystemCounts& c = system_counts;
    const bool potential_rows = calculation_control.potential_condition_count > 0;
    m.largest_amount = 0.0;
    m.smallest_amount = kHuge;
    for (int k = first_row(); k <= last_row(); ++k) {
        const int j = s.basis_species[k];
        double a = amount(k);
        // Such a slot stands for no species, so an amount left on it means that the given totals
        // cannot be met by the candidates, and the calculation fails.
        if (j > c.species_count) {
            if (a > 1e-15) return false;
            if (!potential_rows) a = 0.0;
        }
        // From here on row_value holds the basis amounts instead of the row totals. The dependent
        // rows below and complete_start_values rely on this; the original totals remain in
        // row_saved_value.
        s.row_value[k] = a;
        s.basis_amount[k] = a;
        if (a > 0.0) {
            m.smallest_amount = std::min(m.smallest_amount, a);
            m.largest_amount = std::max(m.largest_amount, a);
        }
        if (!is_solution_constituent(j)) equilibrium_results.species_amount[j] = a;
    }
    for (int d = s.row_count + 1; d <= c.component_count; ++d) {
        double sum = 0.0;
        for (int k = first_row(); k <= last_row(); ++k) sum += s.a(s.basis_species[k], d) * s.row_value[k];
        const double b = s.row_value[d];
        // Relative test for a non-zero total, absolute for zero: with a total of 2, a sum of
        // 2.0001 passes and 2.001 fails.
        if (b != 0.0 ? std::fabs(sum - b) > 1e-4 * std::fabs(b) : std::fabs(sum) > 1e-4) return false;
    }
    return true;
}

// Start amounts of the mixture phases that the basis leaves empty.
void remembered_start_amounts(int p, double a)
{
    const AssemblageState& s = assemblage_state;
    EquilibriumResults& r = equilibrium_results;
    const int first = phase_table.first_constituent[p];
    const int copies = phase_copy_table.copy_count[p];
    const int last_copy = copies > 0 ? phase_copy_table.copy_list(p, copies) : 0;
    const bool copy_present = last_copy != 0 && r.phase_amount[last_copy] > 0.0;
    const int o = copy_present ? phase_table.constituent_offset[last_copy] : 0;
    for (int j = first; j <= phase_table.last_constituent[p]; ++j) {
        if (is_excluded(code()[j])) continue;
        const int i = j - first;
        if (copy_present) {
            const double factor = static_cast<double>((first + i) * (o + i + 3)) /
                                  static_cast<double>((o + i + 1) * (first + i + 2));
            r.remembered_amount[j] = r.remembered_amount[o + 1 + i] * factor;
            continue;
        }
        double d = -r.standard_potential[j];
        for (int k = 1; k <= s.row_count; ++k) d += s.a(j, k) * linear_solver_work.solution[k];
        // The upper limit keeps the start amount below exp(-0.5), about 0.61, of the reference
        // amount a, even for a constituent with a positive force. For d = -2, constituent 4 and a
        // = 0.3 the next line gives 0.135 * 4 * 0.3 / 6, about 0.027.
        d = std::clamp(d, -kLnHuge, -0.5);
        r.remembered_amount[j] = std::exp(d) * (first + i) * a / (first + 2 + i);
    }
}

// Neither a phase with miscibility-gap copies or an order/disorder partner, nor one of those.
bool plain_family(int p)
{
    const PhaseCopyTable& t = phase_copy_table;
    if (t.copy_count[p] != 0 || t.order_partner[p] != 0) return false;
    // Copy and partner links are stored with one side only, so the other phases have to be
    // searched for a link that points to p.
    for (int q = 1; q <= system_counts.mixture_phase_count; ++q) {
        if (t.order_partner[q] == p) return false;
        for (int e = 1; e <= t.copy_count[q]; ++e) {
            if (t.copy_list(q, e) == p) return false;
        }
    }
    return true;
}

// balanced: a phase already started at its balance (0 for none), which is left as it is.
void set_start_compositions(bool use_remembered, int balanced)
{
    const SystemCounts& c = system_counts;
    EquilibriumResults& r = equilibrium_results;
    MinimiserWork& m = minimiser_work;
    if (use_remembered) {
        for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
            double total = 0.0;
            for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                r.mole_fraction[j] = r.remembered_fraction[j];
                r.species_amount[j] = r.remembered_amount[j];
                total += r.species_amount[j];
            }
            r.phase_amount[p] = total;
        }
    }
    // Must follow the block above, which copies the remembered amounts into the live ones before
    // they are wiped here.
    for (int j = 1; j <= c.mixture_constituent_count; ++j) r.remembered_amount[j] = 0.0;
    double total = 0.0;
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) total += r.phase_amount[p];
    // Reference amount for phases that are still empty: the mean over the mixture phases, but not
    // less than the smallest positive basis amount. A total of 6 over 3 phases gives 2.
    const double a = std::max(total / (c.mixture_phase_count - c.phase_offset), m.smallest_amount);

    for (int p = c.mixture_phase_count; p >= c.first_phase; --p) {
        if (!(r.phase_amount[p] > 0.0)) {
            if (assemblage_state.phase_active[p]) remembered_start_amounts(p, a);
            continue;
        }
        const int solvent = phase_table.first_constituent[p];
        if (is_aqueous_phase(p) && r.mole_fraction[solvent] == 0.0) {
            // largest_amount later serves as the bound of constituents that no row limits, so it
            // is raised here before set_constituent_bounds reads it.
            m.largest_amount = std::max(m.largest_amount, reference_state_data.solvent_factor[p]);
        }
        if (use_remembered || p == balanced) continue;
        bool empty_constituent = false;
        for (int j = phase_table.constituent_offset[p] + 1; j <= phase_table.last_constituent[p]; ++j) {
            empty_constituent = empty_constituent || !(r.mole_fraction[j] > 0.0);
        }
        if (empty_constituent) evaluate_start_composition(p);
        // The phase starts with the amounts of its start composition: left at the amount floor,
        // its constituents would carry almost nothing of the basis amounts, and the iterations
        // would spend most of their steps growing them back under the step limits. Phases in a
        // copy or order/disorder family keep the floor, from which their family's checks start.
        if (!plain_family(p)) continue;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            if (code()[j] == ConstituentCode::candidate && r.species_amount[j] == 0.0) r.species_amount[j] = r.mole_fraction[j] * r.phase_amount[p];
        }
    }
}

// How far each start candidate could grow with the given component amounts.
void set_constituent_bounds()
{
    const SystemCounts& c = system_counts;
    const AssemblageState& s = assemblage_state;
    MinimiserWork& m = minimiser_work;
    for (int j = 1; j <= c.species_count; ++j) m.constituent_bound[j] = kHuge;
    for (int k = s.first_free_row; k <= c.component_count; ++k) {
        // The saved totals are needed because row_value holds basis amounts by now, with zeros in
        // the dependent rows.
        const double total = s.row_saved_value[k];
        if (total == 0.0) continue;
        bool positive = false;
        bool negative = false;
        for (int j = 1; j <= c.species_count; ++j) {
            if (code()[j] != ConstituentCode::candidate) continue;
            const double coefficient = m.saved_row_stoichiometry(k, j);
            if (coefficient > 0.0) positive = true;
            if (coefficient < 0.0) negative = true;
        }
        // With both signs present the row sets no limit: at a total of 2 and coefficients 1 and
        // -1, both constituents can grow together without end.
        if (positive && negative) continue;
        for (int j = 1; j <= c.species_count; ++j) {
            const double coefficient = m.saved_row_stoichiometry(k, j);
            if (code()[j] != ConstituentCode::candidate || coefficient == 0.0) continue;
            // The amount at which j alone would use up the row: a total of 6 with coefficient 2
            // gives 3. The smallest such value over the rows is kept.
            const double ratio = total / coefficient;
            if (ratio > 0.0 && ratio < m.constituent_bound[j]) m.constituent_bound[j] = ratio;
        }
    }
    for (int j = 1; j <= c.species_count; ++j) {
        if (unit_weight(j) > 0.0 && m.constituent_bound[j] == kHuge) m.constituent_bound[j] = m.largest_amount;
    }
}

}  // namespace

// Marks the slots that contain a chosen electron component, which select_candidate then passes
// over, and sets that component's total to zero. The marks are cleared before the option is
// tested, so none survive from an earlier pass.
void apply_electron_option()
{
    start_choice_state.electron_marked.fill(false);
    if (!calculation_options.electron_constraint) return;
    for (int k = 1; k <= system_counts.component_count; ++k) {
        if (!calculation_options.electron_component[k]) continue;
        assemblage_state.row_value[k] = 0.0;
        for (int j = 1; j <= system_counts.last_component_slot; ++j) {
            if (basis_stoichiometry(k, j) != 0.0) start_choice_state.electron_marked[j] = true;
        }
    }
}

void set_potential_row_potentials()
{
    const AssemblageState& s = assemblage_state;
    // At constant volume the pressure term is not known beforehand;
    // update_constant_volume_pressure then sets these potentials within each choice step.
    if (calculation_control.potential_condition_count == 0 || calculation_control.volume != 0.0) return;
    for (int k = 1; k <= calculation_control.potential_condition_count; ++k) {
        const int j = s.basis_species[k];
        double pi = s.row_value[k] + equilibrium_results.standard_potential[j];
        if (is_gas(j)) pi -= gas_pressure_term();
        linear_solver_work.solution[k] = pi;
    }
}

StartOutcome choose_start_values(bool& first_pass)
{
    if (!choose_representatives(first_pass)) {
        restore_saved_rows();
        return StartOutcome::restart_setup;
    }
    start_choice_state.barred_count = 0;
    for (;;) {
        run_start_choice(first_pass);
        if (calculation_control.pressure == 0.0) return StartOutcome::pressure_zero;
        // A bar holds for one run of the choice. It is lifted before the basis is judged, so a
        // repeated choice starts with the full set of candidates.
        for (int i = 1; i <= start_choice_state.barred_count; ++i) assemblage_state.start_candidate[start_choice_state.barred[i]] = true;
        start_choice_state.barred_count = 0;
        // Comes before the code-5 check, which looks for positive amounts: a mere trace that is
        // cut to zero here does not cause a swap or a restart.
        if (last_row() >= first_row()) clear_small_amounts();
        const Code5Result result = replace_code5_basis(first_pass);
        if (result == Code5Result::restart_setup) return StartOutcome::restart_setup;
        if (result == Code5Result::go_on) break;
        // The swap changed the basis outside the choice steps, so the history starts afresh from
        // the new basis and the old texts no longer block exchanges.
        start_choice_state.history_count = 1;
        for (int k = first_row(); k <= last_row(); ++k) start_choice_state.history[1].field[k] = assemblage_state.basis_species[k];
    }
    if (!check_and_store_amounts()) {
        calculation_control.calculation_code = kCalcMassBalanceUnsolved;
        return StartOutcome::failed;
    }
    return StartOutcome::ready;
}

void complete_start_values(bool fresh_or_restart, bool use_remembered)
{
    const SystemCounts& c = system_counts;
    AssemblageState& s = assemblage_state;
    for (int d = s.row_count + 1; d <= c.component_count; ++d) s.row_value[d] = 0.0;
    OneBased<double, kMaxComponents> amounts{};
    for (int k = 1; k <= c.component_count; ++k) amounts[k] = s.row_value[k];
    compute_start_potentials(amounts);
    if (has_solution_constituents()) {
        // Remembered compositions are to be kept, so no phase is balanced then. Otherwise the
        // phase returned is passed on, and its start composition is left alone.
        const int balanced = use_remembered ? 0 : balance_ideal_phase_start();
        minimiser_work.balanced_start_phase = balanced;
        set_start_compositions(use_remembered, balanced);
    }
    if (has_pure_condensed()) {
        for (int j = c.first_condensed_constituent; j <= c.species_count; ++j) {
            equilibrium_results.order_index[j] = j;
            // Uses the force that select_candidate stored last; constituents it passed over, such
            // as basis members, still carry an older value.
            if (code()[j] == ConstituentCode::candidate) equilibrium_results.trial_amount[j] = iteration_work.driving_force[j];
        }
    }
    // With remembered values under potential conditions the bounds are left as they were.
    if (fresh_or_restart && !(calculation_control.potential_condition_count > 0 && use_remembered)) {
        set_constituent_bounds();
    }
}

}  // namespace qv
