// Removal of one phase from the minimiser's assemblage.
#include "solver/assemblage/remove_assemblage_phase.hpp"
#include "platform/codes.hpp"

#include <algorithm>
#include <cmath>

#include "setup/calculation_control.hpp"
#include "solver/assemblage/swap_phases.hpp"
#include "solver/assemblage/would_repeat_assemblage.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/start/constituent_rank.hpp"

namespace qv {

namespace {

using namespace qv::solver;


// Zeroes the amount that makes phase p absent: the phase amount of a mixture phase, the amount
// of the species that a pure phase stands for.
void take_out(int p)
{
    if (p >= 1 && is_mixture_phase(p))
        equilibrium_results.phase_amount[p] = 0.0;
    else
        equilibrium_results.species_amount[species_standing_for(p)] = 0.0;
}

void remove_directly(int r)
{
    if (assemblage_state.assemblage_size == 1) return;
    if (r == 1 && calculation_control.volume > 0.0) return;
    take_out(r);
    shared_flag() = true;
}

bool pure_phases_independent()
{
    const auto& as = assemblage_state;
    if (as.pure_count <= 1) return true;
    return species_rank(as.pure_list, as.pure_count, 1, as.row_count) == as.pure_count;
}

double molar_gibbs_energy(int p)
{
    double g = 0.0;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j)
        g += equilibrium_results.mole_fraction[j] * equilibrium_results.species_potential[j];
    return g;
}

// A copy with the lower molar Gibbs energy, or the protected phase, takes its parent's place.
void order_active_copies(int protected_phase)
{
    auto& as = assemblage_state;
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        for (int e = 1; e <= copy_count(p); ++e) {
            const int c = copy_entry(p, e);
            if (c < p || equilibrium_results.phase_amount[c] == 0.0) continue;
            if (c == protected_phase) {
                swap_phases(p, c);
            } else if (last_constituent(p) >= first_constituent(p) && molar_gibbs_energy(p) > molar_gibbs_energy(c)) {
                swap_phases(p, c);
            }
        }
    }
}

// Whether the active pure phases alone give non-negative amounts for the determined rows.
bool pure_phases_carry_balance()
{
    auto& as = assemblage_state;
    auto& lw = linear_solver_work;
    const int rows = as.determined_rows;
    for (int k = 1; k <= rows; ++k) {
        for (int i = 1; i <= as.pure_count; ++i) lw.a(k, i) = as.a(as.pure_list[i], k);
        lw.b(k) = as.row_value[k];
    }
    solve_linear_system(1, rows, as.pure_count);
    for (int i = 1; i <= as.pure_count; ++i) {
        if (lw.solution[i] < 0.0) return false;
    }
    return true;
}

double phase_gibbs_energy(int p)
{
    double g = 0.0;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j)
        g += equilibrium_results.species_amount[j] * equilibrium_results.species_potential[j];
    return g;
}

// Some phase other than the candidate supplies every determined row with a non-zero value.
bool others_supply_rows(int candidate)
{
    const auto& as = assemblage_state;
    for (int k = as.first_free_row; k <= as.determined_rows; ++k) {
        const double b = as.row_value[k];
        if (b == 0.0) continue;
        bool supplied = false;
        for (int i = 1; i <= as.active_count && !supplied; ++i) {
            const int p = as.phase_list[i];
            if (p == candidate) continue;
            for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
                if (may_enter(constituent_code(j)) && as.a(j, k) * b > 0.0) {
                    supplied = true;
                    break;
                }
            }
        }
        for (int i = 1; i <= as.pure_count && !supplied; ++i) {
            const int s = as.pure_list[i];
            if (pure_phase_standing_for(s) == candidate) continue;
            if (as.a(s, k) * b > 0.0) supplied = true;
        }
        if (!supplied) return false;
    }
    return true;
}

// The mass balance of the determined rows without the candidate's pure phase stays positive.
bool remaining_pure_phases_carry_balance(int candidate)
{
    auto& as = assemblage_state;
    auto& lw = linear_solver_work;
    const int first = as.first_free_row;
    const int last = as.determined_rows;
    if (last < first) return true;
    for (int k = first; k <= last; ++k) {
        for (int c = first; c <= last; ++c) lw.a(k, c) = 0.0;
        lw.b(k) = as.row_value[k];
    }
    int column = first;
    for (int i = 1; i <= as.pure_count && column <= last; ++i) {
        const int s = as.pure_list[i];
        if (pure_phase_standing_for(s) == candidate) continue;
        for (int k = first; k <= last; ++k) lw.a(k, column) = as.a(s, k);
        ++column;
    }
    solve_linear_system(first, last, last);
    for (int u = first; u <= last; ++u) {
        if (lw.solution[u] < 0.0) return false;
    }
    return true;
}

// When every removal repeats an earlier assemblage: a phase whose removal repeats a trial whose
// step collapsed, the largest n mu first. That trial shrank a phase from its floor amounts to
// nothing and proved nothing; started again from the present amounts it is no cycle.
int choose_after_collapsed_trials()
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    const auto& excluded = minimiser_work.removal_excluded;
    double best = -kHuge;
    int candidate = 0;
    for (int i = 1; i <= as.pure_count; ++i) {
        const int s = as.pure_list[i];
        const int ph = pure_phase_standing_for(s);
        if (ph == 0 || excluded[ph] || !removal_repeats_collapsed_trial(ph)) continue;
        const double value = er.species_amount[s] * er.standard_potential[s];
        if (value > best) {
            best = value;
            candidate = ph;
        }
    }
    for (int i = 1; i <= as.active_count; ++i) {
        const int ph = as.phase_list[i];
        if (excluded[ph] || er.phase_amount[ph] == 0.0 || !removal_repeats_collapsed_trial(ph)) continue;
        const double value = phase_gibbs_energy(ph);
        if (value > best) {
            best = value;
            candidate = ph;
        }
    }
    return candidate;
}

// The phase the added one displaces when the others form a basis of the free rows: taking on
// the added phase uses them up in the ratios of its composition expressed in that basis, and the
// first to reach zero leaves, as in an exchange step of the simplex method. Any other removal
// leaves amounts the balance can only meet with a negative one (a gas added beside a salt melt
// and two metals displaced a metal, and every trial after it failed). 0 when the rule does not
// apply.
int first_used_up(int added)
{
    const auto& as = assemblage_state;
    const auto& er = equilibrium_results;
    auto& lw = linear_solver_work;
    const int first = as.first_free_row;
    const int last = as.determined_rows;
    const int rows = last - first + 1;
    if (rows < 1 || calculation_control.volume != 0.0) return 0;
    // A copy added beside its parent, the other side of the parent's composition: where the
    // parent is used up first, the parent's amounts move over to the copy's basin.
    int parent = 0;
    if (has_copies(added)) {
        for (int i = 1; i <= as.active_count; ++i) {
            const int p = as.phase_list[i];
            if (p != added && er.phase_amount[p] > 0.0 && (linked_phase_1(added) == p || linked_phase_2(added) == p)) parent = p;
        }
        if (parent == 0) return 0;
    }
    const bool added_mixture = added >= 1 && is_mixture_phase(added);
    // The rule needs the added phase's column, a mixture's amounts or a pure phase's species;
    // with neither (a removal with no phase added) it does not apply.
    const bool added_pure = !added_mixture && added >= 1 && pure_species_of_phase(added) >= 1;
    const int added_species = added_pure ? species_standing_for(added) : 0;
    if (!added_mixture && added_species < 1) return 0;
    OneBased<std::int32_t, kMaxGroups> phase{};
    OneBased<double, kMaxGroups> amount{};
    int n = 0;
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        if (p == added || er.phase_amount[p] == 0.0) continue;
        if ((has_copies(p) && p != parent) || n == rows) return 0;
        phase[++n] = p;
        amount[n] = 1.0;  // the column holds the phase's present amounts
    }
    for (int i = 1; i <= as.pure_count; ++i) {
        const int s = as.pure_list[i];
        if (s == added_species) continue;
        if (n == rows) return 0;
        phase[++n] = -s;
        amount[n] = er.species_amount[s];
    }
    if (n != rows) return 0;
    const auto fill = [&]() {
        for (int k = first; k <= last; ++k) {
            for (int c = 1; c <= n; ++c) {
                double v = 0.0;
                if (phase[c] > 0) {
                    for (int j = first_constituent(phase[c]); j <= last_constituent(phase[c]); ++j)
                        v += er.species_amount[j] * as.a(j, k);
                } else {
                    v = as.a(-phase[c], k);
                }
                lw.a(k - first + 1, c) = v;
            }
            double b = 0.0;
            if (added_mixture) {
                for (int j = first_constituent(added); j <= last_constituent(added); ++j) b += er.species_amount[j] * as.a(j, k);
            } else {
                b = as.a(added_species, k);
            }
            lw.b(k - first + 1) = b;
        }
    };
    fill();
    if (test_matrix_rank(rows, n) != n) return 0;
    fill();
    solve_linear_system(1, rows, n);
    double largest = 0.0;
    for (int c = 1; c <= n; ++c) largest = std::max(largest, std::fabs(lw.solution[c]));
    double least = kHuge;
    int candidate = 0;
    for (int c = 1; c <= n; ++c) {
        const double used = lw.solution[c];
        if (!(used > 1e-12 * largest) || !(amount[c] > 0.0)) continue;
        const double ratio = amount[c] / used;
        if (ratio < least) {
            least = ratio;
            candidate = phase[c] > 0 ? phase[c] : pure_phase_standing_for(-phase[c]);
        }
    }
    // Only a mixture is taken this way: the rule below weighs a mixture's whole Gibbs energy
    // against a pure phase's n mu and so keeps a melt the added phase uses up, while between pure
    // phases it stays as it was. The gas goes this way only for an added melt: the rule below
    // takes the gas out last, and took out the solid metal that held most of the balance instead
    // (a second oxysulfide melt added beside gas, a melt and Cu(s)), or the melt just added.
    const bool gas_used_up = candidate == 1 && added_mixture && added > 1 && is_mixture_phase(1);
    if (candidate < 1 || (candidate == 1 && !gas_used_up) || !is_mixture_phase(candidate) ||
        minimiser_work.removal_excluded[candidate])
        return 0;
    if (parent != 0 && candidate != parent && !gas_used_up) return 0;
    if (would_repeat_assemblage(candidate, PhaseInSignature::absent)) return 0;
    return candidate;
}

int choose_phase(int protected_phase)
{
    auto& as = assemblage_state;
    auto& excluded = minimiser_work.removal_excluded;
    const auto& er = equilibrium_results;
    if (protected_phase > 0) {
        if (const int c = first_used_up(protected_phase); c != 0 && others_supply_rows(c)) return c;
    }
    const bool added_has_copies = protected_phase > 1 && is_mixture_phase(protected_phase) && has_copies(protected_phase);
    for (;;) {
        const bool independent = pure_phases_independent();
        double best = -kHuge;
        int candidate = 0;
        for (int i = 1; i <= as.pure_count; ++i) {
            const int s = as.pure_list[i];
            const int ph = pure_phase_standing_for(s);
            if (ph == 0 || excluded[ph]) continue;
            bool qualifies = true;
            if (!independent && as.pure_count > 2)
                qualifies = species_rank(as.pure_list, as.pure_count, 1, as.row_count, i) >= as.pure_count - 1;
            // An assemblage whose earlier trials all collapsed was not tried: the pure phase that
            // a mixture phase replaces may leave for it (a trace of liquid metal beside a gas on
            // its own end member, first tried from amounts where one of them shrank away).
            // Not when the added phase is a melt with copies: the tried assemblage may have held
            // it in its other basin, and keeping the pure phase out took the metal away instead.
            if (removal_repeats_tried_assemblage(ph) && !added_has_copies) qualifies = false;
            const double value = er.species_amount[s] * er.standard_potential[s];
            if (qualifies && value > best) {
                best = value;
                candidate = ph;
            }
        }
        if (independent && as.active_count >= 1) {
            order_active_copies(protected_phase);
            for (int ph = system_counts.mixture_phase_count; ph >= system_counts.first_phase; --ph) {
                if (excluded[ph] || er.phase_amount[ph] == 0.0) continue;
                if (ph == 1 && !(calculation_control.volume == 0.0 && best == -kHuge)) continue;
                bool forcing = false;
                if (has_copies(ph)) {
                    const int l1 = linked_phase_1(ph);
                    const int l2 = linked_phase_2(ph);
                    if (protected_phase <= 0) {
                        if ((l1 > ph && er.phase_amount[l1] > 0.0) || (l2 > ph && er.phase_amount[l2] > 0.0)) continue;
                    } else if (ph == protected_phase || l1 == protected_phase || l2 == protected_phase) {
                        continue;
                    }
                    forcing = er.phase_amount[l1] > 0.0 && er.phase_amount[l2] > 0.0;
                }
                const bool qualifies = !would_repeat_assemblage(ph, PhaseInSignature::absent) || forcing;
                if (as.active_count == 1 && !pure_phases_carry_balance()) continue;
                const double value = phase_gibbs_energy(ph);
                if (qualifies && value > best) {
                    best = value;
                    candidate = ph;
                }
            }
        }
        if (best == -kHuge || candidate == 0) {
            candidate = choose_after_collapsed_trials();
            if (candidate == 0) return 0;
        }
        if (!others_supply_rows(candidate)) {
            excluded[candidate] = true;
            continue;
        }
        if (as.active_count == 0 && as.assemblage_size > calculation_control.phase_count_limit &&
            !remaining_pure_phases_carry_balance(candidate)) {
            excluded[candidate] = true;
            continue;
        }
        return candidate;
    }
}

}  // namespace

void remove_assemblage_phase(int r)
{
    shared_flag() = false;
    if (r >= 1) {
        remove_directly(r);
        return;
    }
    if (assemblage_state.assemblage_size == 1) return;
    for (int p = 1; p <= system_counts.phase_count; ++p) minimiser_work.removal_excluded[p] = false;
    const int candidate = choose_phase(-r);
    if (candidate == 0) return;
    take_out(candidate);
    shared_flag() = true;
}

}  // namespace qv
