// Preparation of the current phase assemblage for the inner iterations of the minimiser.
#include "solver/iterations/solve_minimisation_step.hpp"

#include <algorithm>

#include "data/phase_status.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/assemblage/ordering_seed.hpp"
#include "solver/start/change_component_basis.hpp"
#include "solver/start/compute_amount_floor.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/iterations/refresh_phase_composition.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/start/constituent_rank.hpp"
#include "solver/assemblage/sum_phase_amount.hpp"
#include "solver/start/swap_component_rows.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// Fits the listed assemblage to the component balance and gives it workable start amounts, or
// returns false. The steps share global work state, so their order is fixed: codes are released,
// rows are checked, the rank is found, and then undetermined rows are rebased. Only then are the
// phases grouped, since the grouping reads which constituents were withheld on the way. `rows` is
// a local count that shrinks as empty rows are dropped, while `determined_rows` holds the rank. A
// failed call can leave codes withheld and rows swapped; the next call releases the codes first.
constexpr int kPastEnd = 1 << 20;  // a position marker that no later pass tests

ConstituentCode& code(int j) { return phase_status.constituent_code[j]; }
// Withheld constituents fail this test as well as excluded ones, so passes that withhold by it do
// not withhold a constituent twice.
bool takes_part(int j) { return !is_excluded(code(j)) && !is_withheld(code(j)); }

// Every constituent kept out of the previous step takes part again.
void restore_codes()
{
    // Must run before the row checks: a code still withheld from the previous step would not count
    // as a candidate, and its component could seem to have no carrier.
    auto& w = iteration_work;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (is_withheld(code(j))) code(j) = released(code(j));
        w.amount_change[j] = 0.0;
        w.driving_force[j] = 0.0;
    }
}

// The product tests the sign as well as the presence of the component: for b = -2 a coefficient of
// -1 gives 2 and supplies the row, while a coefficient of 1 gives -2 and does not. With b = 0 the
// result would be false throughout, so zero rows are handled by the caller.
bool supplies(int k, double b)
{
    const auto& as = assemblage_state;
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (code(j) == ConstituentCode::candidate && as.a(j, k) * b > 0.0) return true;
        }
    }
    for (int i = 1; i <= as.pure_count; ++i) {
        if (as.a(as.pure_list[i], k) * b > 0.0) return true;
    }
    return false;
}

// Components the assemblage cannot supply, and zero-amount components nothing carries.
bool examine_component_rows(int& rows)
{
    // `phase_count_limit` serves as a counter here, of potential conditions plus zero rows held
    // within one phase. solve_minimisation_step later subtracts it from the row count to get the
    // real limit, so a higher count here means fewer phases allowed.
    auto& as = assemblage_state;
    auto& w = iteration_work;
    auto& cc = calculation_control;
    cc.phase_count_limit = cc.potential_condition_count;
    int k = cc.potential_condition_count + 1;
    while (k <= rows) {
        const double b = as.row_value[k];
        if (b != 0.0) {
            if (!supplies(k, b)) return false;
            ++k;
            continue;
        }
        // `basis_candidate` is only scratch space for the carriers of this row;
        // rank_basis_candidates fills it anew afterwards.
        int listed = 0;
        bool active_carrier = false;
        bool pure_carrier = false;
        for (int i = 1; i <= as.active_count; ++i) {
            const int p = as.phase_list[i];
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                if (code(j) == ConstituentCode::candidate && as.a(j, k) != 0.0) {
                    w.basis_candidate[++listed] = j;
                    active_carrier = true;
                }
            }
        }
        const int target = cc.target_index;
        // Constituents of a formation target enter the list, and so the one-phase test below, but
        // set no carrier flag. A row that only the target carries is therefore still dropped.
        if (cc.target.is(TargetKind::formation) && is_mixture_phase(target) && target >= 1) {
            for (int j = first_constituent(target); j <= last_constituent(target); ++j) {
                if ((code(j) == ConstituentCode::takes_part_withheld || code(j) == ConstituentCode::takes_part) && as.a(j, k) != 0.0) w.basis_candidate[++listed] = j;
            }
        }
        for (int i = 1; i <= as.pure_count; ++i) {
            if (as.a(as.pure_list[i], k) != 0.0) {
                w.basis_candidate[++listed] = as.pure_list[i];
                pure_carrier = true;
            }
        }
        if (!active_carrier && !pure_carrier) {
            // The withholding has to come before the swap, while k still addresses the empty row.
            // Otherwise species would be tested against the row that was moved in.
            for (int j = 1; j <= system_counts.species_count; ++j) {
                if (as.a(j, k) != 0.0 && takes_part(j)) code(j) = withheld(code(j));
            }
            // The last row takes the place of the dropped one and k stays put, so the moved row is
            // examined next. With rows = 5 and row 3 empty, row 5 moves to 3, rows becomes 4 and
            // the loop looks at row 3 again.
            if (k < rows) swap_component_rows(k, rows);
            --rows;
            continue;
        }
        // Carriers are listed phase by phase, so comparing the phase of the last entry with that
        // of the first stands in for comparing them all.
        if (!pure_carrier && listed > 0 &&
            phase_group_data.constituent_phase[w.basis_candidate[listed]] ==
                phase_group_data.constituent_phase[w.basis_candidate[1]])
            ++cc.phase_count_limit;
        ++k;
    }
    return true;
}

// The basis candidates and the number of rows the assemblage determines.
void rank_basis_candidates(int rows)
{
    auto& as = assemblage_state;
    auto& w = iteration_work;
    int count = 0;
    // The order of the list matters later: species of the potential conditions come first, then
    // constituents of active phases, then pure phases. thin_candidates exchanges entries only from
    // `first_free_row` onwards.
    for (int k = 1; k <= calculation_control.potential_condition_count; ++k) w.basis_candidate[++count] = as.basis_species[k];
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (code(j) == ConstituentCode::candidate) w.basis_candidate[++count] = j;
        }
    }
    for (int i = 1; i <= as.pure_count; ++i) w.basis_candidate[++count] = as.pure_list[i];
    minimiser_work.basis_candidate_count = count;
    // The rank can be lower than `rows` when the candidates are linearly dependent; the rows
    // beyond it are what rebase_undetermined_rows has to deal with.
    as.determined_rows = species_rank(w.basis_candidate, count, 1, rows);
    as.first_open_row = as.determined_rows + 1;
}

// Zero-amount rows that could only move one way fail; dependent ones raise the limit.
bool check_zero_amount_rows(int rows)
{
    auto& as = assemblage_state;
    auto& cc = calculation_control;
    const auto& w = iteration_work;
    const int count = minimiser_work.basis_candidate_count;
    OneBased<int, kMaxComponents> zero_rows{};
    int z = 0;
    for (int k = as.first_free_row; k <= rows; ++k) {
        if (as.row_value[k] != 0.0) continue;
        zero_rows[++z] = k;
        // The sign test below applies only up to the first restart and when there are more
        // candidates than the potential conditions and determined rows account for. The row is
        // still counted in `zero_rows` for the dependence test.
        if (minimiser_work.restart_count > 1 || count == 0 || count - cc.potential_condition_count <= as.determined_rows)
            continue;
        double holder = 0.0;
        bool passes = false;
        for (int i = 1; i <= count && !passes; ++i) {
            const int j = w.basis_candidate[i];
            const double a = as.a(j, k);
            if (a == 0.0) continue;
            // A zero total needs coefficients of both signs, or any positive amount would put the
            // row off balance. Coefficients 1 and -1 give a product of -1 and pass; 1 and 2 give
            // no sign change and the assemblage fails. Pure phases can supply the opposite sign
            // but never become the holder, so a row carried by them alone does not fail.
            if (holder * a < 0.0) {
                passes = true;
            } else if (is_solution_constituent(j)) {
                holder = a;
            }
        }
        if (!passes && holder != 0.0) return false;
    }
    if (z > 1) {
        auto& lw = linear_solver_work;
        for (int i = 1; i <= count; ++i) {
            for (int c = 1; c <= z; ++c) lw.a(i, c) = as.a(w.basis_candidate[i], zero_rows[c]);
        }
        // Of z zero rows only r are independent, so z - r is added to the counter: three rows of
        // rank 2 add 1. This lowers the final phase limit by one. The guard keeps that limit above
        // zero.
        const int r = test_matrix_rank(count, z);
        if (z - r < rows - cc.phase_count_limit) cc.phase_count_limit += z - r;
    }
    return true;
}

// Rank over the species of `list` (entries 1..count) of the component rows `row_of(1..n)`.
template <class RowOf>
int rank_over_rows(const OneBased<std::int32_t, kMaxSlots>& list, int count, int n, RowOf row_of)
{
    auto& lw = linear_solver_work;
    for (int i = 1; i <= count; ++i) {
        for (int c = 1; c <= n; ++c) lw.a(i, c) = assemblage_state.a(list[i], row_of(c));
    }
    return test_matrix_rank(count, n);
}

// The candidate list is thinned to as many species as there are determined rows.
void thin_candidates(int rows)
{
    auto& w = iteration_work;
    const int d = assemblage_state.determined_rows;
    int m = minimiser_work.basis_candidate_count;
    int marker = assemblage_state.first_free_row;
    OneBased<std::int32_t, kMaxSlots> trial{};
    while (m > d) {
        bool found = false;
        for (int pos = marker; pos <= m - 1 && !found; ++pos) {
            for (int i = 1; i <= m - 1; ++i) trial[i] = w.basis_candidate[i];
            trial[pos] = w.basis_candidate[m];
            if (rank_over_rows(trial, m - 1, rows, [](int c) { return c; }) >= d) {
                std::swap(w.basis_candidate[pos], w.basis_candidate[m]);
                marker = pos;
                found = true;
            }
        }
        if (!found) marker = kPastEnd;
        --m;
    }
    minimiser_work.basis_candidate_count = d;
}

// Rows the candidates determine are moved in front of the undetermined ones.
void order_rows(int rows)
{
    const auto& w = iteration_work;
    const int d = assemblage_state.determined_rows;
    int marker = assemblage_state.first_free_row;
    for (int r = rows; r >= d + 1; --r) {
        bool found = false;
        for (int row = marker; row <= r - 1 && !found; ++row) {
            const auto row_of = [&](int c) { return c == row ? r : c; };
            if (rank_over_rows(w.basis_candidate, d, r - 1, row_of) >= d) {
                swap_component_rows(row, r);
                marker = row;
                found = true;
            }
        }
        if (!found) marker = kPastEnd;
    }
}

// Undetermined rows are re-expressed in the basis of the candidates.
bool rebase_undetermined_rows(int rows)
{
    auto& as = assemblage_state;
    if (as.determined_rows >= rows) return true;
    // Thinning must precede the row ordering, which tests the rank with exactly d candidates.
    if (minimiser_work.basis_candidate_count > as.determined_rows) thin_candidates(rows);
    order_rows(rows);
    change_component_basis();
    if (as.determined_rows == 0) return false;
    for (int j = 1; j <= system_counts.species_count; ++j) {
        if (!takes_part(j)) continue;
        // Coefficients are read after the basis change. A species with a share in an undetermined
        // row would need a component that the assemblage cannot balance, so it stays out until
        // restore_codes releases it.
        for (int k = as.determined_rows + 1; k <= rows; ++k) {
            if (as.a(j, k) != 0.0) {
                code(j) = withheld(code(j));
                break;
            }
        }
    }
    return true;
}

// True when no constituent of the phase is withheld; an empty range also gives true.
bool all_codes_odd(int p)
{
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        if (is_withheld(code(j))) return false;
    }
    return true;
}

// The inactive mixture phases in the groups that the assemblage change works through.
void group_candidates()
{
    auto& as = assemblage_state;
    auto& w = iteration_work;
    auto& er = equilibrium_results;
    w.candidate_first = as.active_count + 1;
    w.simple_candidate_last = as.active_count;
    w.candidate_last = as.active_count;
    w.trial_candidate_last = as.active_count;
    w.candidate_end = as.active_count;
    // All markers already describe empty groups at this point, so returning early leaves them
    // consistent.
    if (solution_constituent_count() <= 0) return;
    OneBased<std::int32_t, kMaxGroups> kept{};
    int kept_count = 0;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) er.phase_activity[p] = 0.0;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (phase_class(p) == kPhaseCandidate && er.phase_amount[p] == 0.0) {
            if (all_codes_odd(p))
                as.phase_list[++w.simple_candidate_last] = p;
            else
                kept[++kept_count] = p;
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                er.mole_fraction[j] = 0.0;
                er.species_amount[j] = 0.0;
            }
        }
        for (int j = first_constituent(p); j <= last_constituent(p); ++j)
            er.constituent_class[j] = working_class(code(j), phase_class(p));
    }
    w.candidate_last = w.simple_candidate_last;
    for (int i = 1; i <= kept_count; ++i) as.phase_list[++w.candidate_last] = kept[i];
    w.trial_candidate_last = w.candidate_last;
    w.candidate_end = w.candidate_last;
    if (w.trial_candidate_last >= system_counts.mixture_phase_count - system_counts.phase_offset) return;
    // In this second half the order is reversed: phases with withheld constituents come first and
    // end at `trial_candidate_last`, the complete ones follow up to `candidate_end`.
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        const PhaseClass c = phase_class(p);
        if ((c == kPhaseKeptOut || c == kPhaseTakesPart) && !all_codes_odd(p)) as.phase_list[++w.trial_candidate_last] = p;
    }
    w.candidate_end = w.trial_candidate_last;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        const PhaseClass c = phase_class(p);
        if ((c == kPhaseKeptOut || c == kPhaseTakesPart) && all_codes_odd(p)) as.phase_list[++w.candidate_end] = p;
    }
}

// Compositions refreshed after an addition, and the amount floor.
void refresh_and_floor(StepStart start)
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    if (calculation_control.input_mode.searching()) {
        mw.amount_floor = 1e-68;
        return;
    }
    if (start == StepStart::fresh) {
        // Taking the minimum keeps the floor from exceeding the smallest amount itself.
        mw.amount_floor = std::min(compute_amount_floor(mw.smallest_amount), mw.smallest_amount);
        return;
    }
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        const double amount = er.phase_amount[p];
        // Becomes the smallest positive fraction in the phase, at most 1e-10. If the smallest is
        // 1e-14 and the phase holds 2 mol, an empty candidate gets at least 2e-14 mol. In a phase
        // of zero amount the product stays zero, and bound_start_amounts raises it to the floor.
        double f_min = 1e-10;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            er.mole_fraction[j] = amount != 0.0 ? er.species_amount[j] / amount : 0.0;
            if (er.mole_fraction[j] > 0.0) f_min = std::min(f_min, er.mole_fraction[j]);
        }
        refresh_phase_composition(p);
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            if (code(j) != ConstituentCode::candidate || er.species_amount[j] != 0.0) continue;
            er.mole_fraction[j] = std::max(er.mole_fraction[j], f_min);
            er.species_amount[j] = er.mole_fraction[j] * amount;
        }
    }
    mw.amount_floor = compute_amount_floor(1e-61);
}

// Start amounts between the floor and the bounds.
void bound_start_amounts(StepStart start)
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    auto& mw = minimiser_work;
    const double floor = mw.amount_floor;
    // A balanced start's traces are already at the amounts the potentials imply; raised to the
    // floor they would put their components off the balance, and the first steps would undo it.
    const int balanced = start == StepStart::fresh ? mw.balanced_start_phase : 0;
    // Cleared at once, so a balanced start counts for one preparation only, even if this one is
    // not fresh.
    mw.balanced_start_phase = 0;
    as.pure_unknown_base = as.determined_rows + as.active_count;
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            iteration_work.trial_retry_count[j] = 0;
            double& n = er.species_amount[j];
            if (code(j) != ConstituentCode::candidate)
                n = 0.0;
            else if (n < floor && p != balanced)
                n = floor;
            else if (start == StepStart::fresh && n > mw.constituent_bound[j])
                n = mw.constituent_bound[j];
        }
        // An ordered form starting at its disordered state (at the floor, or as a result left it)
        // is tilted off it.
        tilt_if_disordered(p, er.species_amount);
        if (model_kind(p).is_plain(ModelFamily::bdef)) {
            // At the reference composition; a constituent of an absent component stays empty.
            const int f = first_constituent(p);
            const double x0 = species_thermo_data.bdef_phase_value(p, 3);
            // Solves n2 / (n1 + n2) = x0 for the second amount: 3 mol of the first and x0 = 0.25
            // give 1 mol. At x0 = 1 the divisor would be zero, so the amount is left alone.
            if (x0 != 1.0 && code(f + 1) == ConstituentCode::candidate) er.species_amount[f + 1] = er.species_amount[f] * x0 / (1.0 - x0);
        }
        // Summed last, because the floor, the tilt and the reference composition may all have
        // changed the amounts.
        sum_phase_amount(p);
    }
    for (int i = 1; i <= as.pure_count; ++i) {
        const int s = as.pure_list[i];
        double& n = er.species_amount[s];
        if (n == 1e-75) n = mw.smallest_amount;
        // A pure phase a balanced start holds keeps its amount too (graphite at 1e-18 mol beside
        // CO at C:O = 1:1 exactly).
        if (n < floor && !(balanced != 0 && n > 0.0)) n = floor;
        if (start == StepStart::fresh && n > mw.constituent_bound[s]) n = mw.constituent_bound[s];
    }
}

}  // namespace

bool solve_minimisation_step(StepStart start)
{
    auto& as = assemblage_state;
    auto& cc = calculation_control;
    restore_codes();
    int rows = as.row_count;
    if (!examine_component_rows(rows)) return false;
    rank_basis_candidates(rows);
    if (!check_zero_amount_rows(rows)) return false;
    // Turns the counter into the limit: 5 rows with a count of 2 allow 3 phases, and an assemblage
    // of 4 is rejected. `rows` is already reduced by the dropped rows.
    cc.phase_count_limit = rows - cc.phase_count_limit;
    if (as.assemblage_size > cc.phase_count_limit) return false;
    if (!rebase_undetermined_rows(rows)) return false;
    group_candidates();
    refresh_and_floor(start);
    bound_start_amounts(start);
    return true;
}

}  // namespace qv
