// The classification steps before the component basis: codes 1, 3, 5 and 7 for this calculation.
#include "solver/start/classify_constituents.hpp"

#include <algorithm>
#include <utility>

#include "data/constituent_view.hpp"
#include "data/phase_status.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/start/drop_zero_amount_components.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/start/mark_group_constituents.hpp"
#include "solver/start/remove_out_of_range_phases.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/target_search_state.hpp"

namespace qv {

namespace {

auto& code() { return phase_status.constituent_code; }

void set_initial_codes()
{
    for (int j = 1; j <= system_counts.mixture_constituent_count; ++j) equilibrium_results.trial_amount[j] = 0.0;
    for (int j = 1; j <= system_counts.last_component_slot; ++j) code()[j] = is_eliminated(j) ? ConstituentCode::excluded : ConstituentCode::candidate;
    for (int p = system_counts.mixture_phase_count + 1; p <= system_counts.phase_count; ++p) {
        phase_status.species_of_phase[p] = phase_table.pure_phase_constituent[p];
    }
    assemblage_state.row_count = system_counts.component_count;
}

void open_mass_balance_rows()
{
    AssemblageState& s = assemblage_state;
    for (int k = s.first_free_row; k <= s.row_count; ++k) s.basis_species[k] = -1;
}

// A neutral anion-sublattice species of an ionic liquid keeps only the candidates that share
// their cation with a candidate of a charged anion or of the vacancy.
void restrict_ionic_candidates(int p)
{
    assemblage_state.phase_factor[p] = 1.0;
    const int first = phase_table.first_constituent[p];
    const int last = last_species_constituent(p);
    const int vacancy = sublattice_bounds.ionic_marker_slot[p];
    auto anion = [](int k) { return sublattice_bounds.constituent_sublattice_slot(k, 2); };
    auto cation = [](int k) { return sublattice_bounds.constituent_sublattice_slot(k, 1); };
    auto charge = [](int slot) { return slot >= 1 ? sublattice_sites.sublattice_charge(slot, 2) : 0.0; };
    for (int j = first; j <= sublattice_bounds.sublattice_last_slot(p, 2); ++j) {
        if (j == vacancy || charge(j) != 0.0) continue;
        for (int k = first; k <= last; ++k) {
            if (code()[k] != ConstituentCode::candidate || anion(k) != j) continue;
            int count = 0;
            bool shared = false;
            for (int m = first; m <= last; ++m) {
                if (m == k || code()[m] != ConstituentCode::candidate) continue;
                const int partner = anion(m);
                if (!(charge(partner) != 0.0 || partner == vacancy)) continue;
                ++count;
                shared = shared || cation(m) == cation(k);
            }
            if (!shared && count > 0) code()[k] = ConstituentCode::excluded;
        }
    }
}

// An order/disorder phase whose candidates all have G/RT = 0 cannot start the assemblage.
void keep_out_empty_order_phase(int p)
{
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_constituent[p];
    for (int j = first; j <= last; ++j) {
        if (code()[j] == ConstituentCode::candidate && equilibrium_results.standard_potential[j] != 0.0) return;
    }
    for (int j = first; j <= last; ++j) {
        if (code()[j] == ConstituentCode::candidate) code()[j] = ConstituentCode::kept_out;
    }
}

void apply_model_rules()
{
    const SystemCounts& c = system_counts;
    if (stoichiometry_data.has_subi_phase) {
        for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
            if (model_kind(p).is_plain(ModelFamily::subi)) restrict_ionic_candidates(p);
        }
    } else if (stoichiometry_data.has_subo_phase) {
        for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
            if (model_kind(p).is(ModelFamily::subo)) keep_out_empty_order_phase(p);
        }
    }
}

// Whether a copy holds a constituent that is neither dormant nor excluded.
bool holds_active_constituent(int p)
{
    for (int j = phase_table.constituent_offset[p] + 1; j <= phase_table.last_constituent[p]; ++j) {
        if (!is_dormant(j) && code()[j] != ConstituentCode::excluded) return true;
    }
    return false;
}

// Exchanges the codes of two copies position by position; their slots show each other's loaded
// constituents (names and statuses) from now on.
void exchange_copy_data(int c, int p)
{
    const int oc = phase_table.constituent_offset[c];
    const int op = phase_table.constituent_offset[p];
    const int count = std::min(phase_table.last_constituent[c] - oc, phase_table.last_constituent[p] - op);
    for (int i = 1; i <= count; ++i) {
        std::swap(code()[oc + i], code()[op + i]);
        exchange_shown_slots(oc + i, op + i);
    }
}

bool is_copy_of(int t, int q)
{
    for (int e = 0; e <= phase_copy_table.copy_count[t]; ++e) {
        if (phase_copy_table.copy_list(t, e) == q) return true;
    }
    return false;
}

int first_copy_of(int t)
{
    int first = t;
    for (int e = 1; e <= phase_copy_table.copy_count[t]; ++e) first = std::min(first, phase_copy_table.copy_list(t, e));
    return first;
}

// A formation target (activity 1) on a later miscibility-gap copy when no phase outside the copies
// can hold the system: it asks where the gap opens beside the first copy. Marking every copy would
// leave nothing to start from, and moving the target onto the first copy would measure the copy
// that carries the system; so the target stays where it is and the first copy may start.
bool forms_beside_first_copy(int t)
{
    const SystemCounts& c = system_counts;
    const CalculationControl& control = calculation_control;
    if (!control.target.is(TargetKind::formation) || control.target_value != 0.0) return false;
    if (t < c.first_phase || t > c.mixture_phase_count || first_copy_of(t) == t) return false;
    for (int g = c.phase_offset + 1; g <= last_phase_group(); ++g) {
        if (g <= c.mixture_phase_count && is_copy_of(t, g)) continue;
        for (int j = phase_table.first_constituent[g]; j <= phase_table.last_constituent[g]; ++j) {
            if (!is_dormant(j) && code()[j] != ConstituentCode::excluded) return false;
        }
    }
    return true;
}

void set_single_constituents_and_copy_order()
{
    const SystemCounts& c = system_counts;
    // An activity or fraction target of a constituent holds that constituent's index, not a
    // phase's: moved as a phase onto a copy, it named another constituent (SO2's target searched
    // on S2's activity, beside a melt in two copies).
    const Target& target = calculation_control.target;
    const bool constituent_index = target.is(TargetKind::relative_activity) || target.is(TargetKind::mole_fraction);
    const bool keep_target = constituent_index || forms_beside_first_copy(calculation_control.target_index);
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        int only = 0;
        int count = 0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            if (!is_excluded(code()[j])) {
                ++count;
                only = j;
            }
        }
        phase_status.species_of_phase[p] = count == 1 ? only : 0;
    }
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        bool target_moved = false;
        for (int e = 1; e <= phase_copy_table.copy_count[p]; ++e) {
            const int copy = phase_copy_table.copy_list(p, e);
            if (copy >= p) continue;
            if (!holds_active_constituent(copy) && holds_active_constituent(p)) exchange_copy_data(copy, p);
            if (!target_moved && !keep_target && calculation_control.target_index == p) {
                calculation_control.target_index = copy;
                target_moved = true;
            }
        }
    }
}

void mark_first_mapping_step()
{
    const SystemCounts& c = system_counts;
    const TargetSearchState& t = target_search_state;
    for (int p = c.first_phase; p <= c.phase_count; ++p) {
        if (t.stable_previous[p] || minimiser_work.phase_mark[p] == RestartMark::may_restart) continue;
        int first = 0;
        int last = 0;
        if (p > c.mixture_phase_count) {
            first = last = phase_table.pure_phase_constituent[p];
        } else {
            first = phase_table.first_constituent[p];
            last = phase_table.last_constituent[p];
        }
        if (!is_held_out(t.boundary_mark[p])) {
            mark_group_constituents(first, last);
        } else {
            for (int j = first; j <= last; ++j) {
                if (code()[j] == ConstituentCode::candidate) code()[j] = ConstituentCode::kept_out;
            }
        }
    }
}

// Precipitation target: every other group takes part or is kept out, never starts.
void mark_for_target()
{
    const SystemCounts& c = system_counts;
    CalculationControl& control = calculation_control;
    for (int g = c.first_phase; g <= last_phase_group(); ++g) {
        if (g == control.target_index) continue;
        mark_group_constituents(phase_table.first_constituent[g], phase_table.last_constituent[g]);
    }
    if (control.target_variable != TargetVariable::none && code()[1] != ConstituentCode::takes_part) {
        for (int j = 2; j <= c.species_count; ++j) {
            if (code()[j] == ConstituentCode::takes_part) return;
        }
        control.calculation_code = kCalcTargetCannotForm;
    }
}

// Formation target: the target phase must be able to take part, and something else must exist.
void check_formation_target()
{
    const SystemCounts& c = system_counts;
    CalculationControl& control = calculation_control;
    const int t = control.target_index;
    const bool pure_target = t > c.mixture_phase_count;
    const int target_species = pure_target ? phase_table.pure_phase_constituent[t] : 0;
    if (c.phase_offset == last_phase_group()) {
        control.calculation_code = kCalcTargetCannotForm;
        return;
    }
    bool found = false;
    for (int g = c.phase_offset + 1; g <= last_phase_group() && !found; ++g) {
        if (g == t && !pure_target) continue;
        for (int j = phase_table.first_constituent[g]; j <= phase_table.last_constituent[g]; ++j) {
            if (is_dormant(j) || code()[j] == ConstituentCode::excluded || j == target_species) continue;
            found = true;
            break;
        }
    }
    if (!found) {
        control.calculation_code = kCalcTargetCannotForm;
        return;
    }
    if (!pure_target) {
        if (control.target_value == 0.0) {
            const int keep = forms_beside_first_copy(t) ? first_copy_of(t) : 0;
            for (int e = 0; e <= phase_copy_table.copy_count[t]; ++e) {
                const int q = phase_copy_table.copy_list(t, e);
                if (q == keep) continue;
                mark_group_constituents(phase_table.first_constituent[q], phase_table.last_constituent[q]);
            }
        }
        for (int j = phase_table.first_constituent[t]; j <= phase_table.last_constituent[t]; ++j) {
            if (!is_dormant(j) && is_taking_part(code()[j])) return;
        }
        control.calculation_code = kCalcTargetCannotForm;
        return;
    }
    if (control.target_value == 0.0) mark_group_constituents(target_species, target_species);
    if (!is_taking_part(code()[target_species]) || status_of(target_species) == '!') control.calculation_code = kCalcTargetCannotForm;
}

}  // namespace

void classify_constituents(bool from_notes, bool after_restore)
{
    const CalculationControl& control = calculation_control;
    if (!from_notes) {
        set_initial_codes();
    } else {
        // The restored zero-amount rows take part again.
        assemblage_state.row_count = system_counts.component_count;
    }
    if (has_solution_constituents()) {
        for (int p = 1; p <= system_counts.mixture_phase_count; ++p) equilibrium_results.phase_note[p] = PhaseNote::none;
        remove_out_of_range_phases();
    }
    open_mass_balance_rows();
    if (!after_restore) drop_zero_amount_components(ZeroComponents::drop_all);
    if (control.phase_count_limit != -1) apply_model_rules();
    if (has_solution_constituents()) set_single_constituents_and_copy_order();

    if (assemblage_state.first_mapping_step) {
        mark_first_mapping_step();
    } else if (control.target_index != 0) {
        if (control.target.is(TargetKind::precipitation)) {
            mark_for_target();
        } else if (control.target.is(TargetKind::formation)) {
            check_formation_target();
        }
    }
}

}  // namespace qv
