// The next trial assemblage of one, two or three candidate phases.
#include "solver/assemblage/choose_trial_assemblage.hpp"

#include <algorithm>

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/start/constituent_rank.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// A later copy of a mixture phase (it lies after one of its linked phases).
bool is_later_copy(int p) { return linked_phase_1(p) < p || linked_phase_2(p) < p; }

// Filter for a single and for the first member of a pair or triple. The remaining members are
// checked later, in unusable_second or build_lists.
bool eligible(int p)
{
    if (is_pure_phase(p)) return may_enter(constituent_code(species_standing_for(p)));
    return phase_class(p) >= kPhaseCandidate && !is_later_copy(p);
}

// The pair (i, j) of combination number c (numbers after the n singles).
bool decode_pair(int c, int& i, int& j)
{
    // Counts in the order (i, j) with j running fastest. With first_trial_phase 1, four phases and
    // four singles, (1,2) is number 5, (1,4) is 7 and (2,3) is 8. The skips in enumerate depend on
    // this order.
    const int last = system_counts.phase_count;
    int number = iteration_work.single_trial_count;
    for (i = iteration_work.first_trial_phase; i < last; ++i) {
        for (j = i + 1; j <= last; ++j) {
            if (++number == c) return true;
        }
    }
    return false;
}

// The triple (i, j, l) of combination number c (numbers after the pairs).
bool decode_triple(int c, int& i, int& j, int& l)
{
    // Same scheme with l running fastest: for four phases and a pair limit of 10, (1,2,3) is 11,
    // (1,2,4) is 12, (1,3,4) is 13 and (2,3,4) is 14.
    const int last = system_counts.phase_count;
    int number = iteration_work.pair_trial_limit;
    for (i = iteration_work.first_trial_phase; i <= last - 2; ++i) {
        for (j = i + 1; j < last; ++j) {
            for (l = j + 1; l <= last; ++l) {
                if (++number == c) return true;
            }
        }
    }
    return false;
}

// A second member of a triple that cannot take part ends every triple beginning with (i, j).
bool unusable_second(int i, int j)
{
    // Unlike a first member, a later copy is accepted here, provided that every linked phase
    // numbered below it is i itself.
    if (is_pure_phase(j)) return !may_enter(constituent_code(species_standing_for(j)));
    return phase_class(j) < kPhaseCandidate || (linked_phase_1(j) < j && linked_phase_1(j) != i) ||
           (linked_phase_2(j) < j && linked_phase_2(j) != i);
}

// Members of combination c or a later one (c moves past skipped numbers); false when none is left.
bool enumerate(int& c, OneBased<int, 3>& member, int& members)
{
    const auto& w = iteration_work;
    const int f = w.first_trial_phase;
    const int last = system_counts.phase_count;
    const int n = w.single_trial_count;
    const int free = minimiser_work.free_component_count;
    for (;;) {
        if (c <= n) {
            const int p = c + f - 1;
            if (is_pure_phase(p)) {
                // Skips the rest of the singles in one jump, which relies on pure phases being
                // numbered after the mixture phases.
                c = n + 1;  // pure phases are never tried alone
            } else if (eligible(p)) {
                member[1] = p;
                members = 1;
                return true;
            } else {
                ++c;
            }
            continue;
        }
        int i = 0;
        int j = 0;
        int l = 0;
        if (c <= w.pair_trial_limit && free >= 2) {
            if (!decode_pair(c, i, j)) return false;
            if (!eligible(i)) {
                // A first member i heads last - i pairs, so this lands on the first pair of i + 1:
                // with four phases, number 5 (1,2) becomes 8 (2,3).
                c += last - i;
                continue;
            }
            member[1] = i;
            member[2] = j;
            members = 2;
            return true;
        }
        // Reached with c still in the pair range only when fewer than two components are free, so
        // the next test then ends the search.
        if (c <= w.pair_trial_limit) c = w.pair_trial_limit + 1;
        if (!(free >= 3 && c <= w.triple_trial_limit && f <= last - 2)) return false;
        if (!decode_triple(c, i, j, l)) return false;
        if (!eligible(i)) {
            // This is the number of triples headed by i. With four phases and i = 1 it is 3,
            // taking number 11 (1,2,3) to 14 (2,3,4).
            c += (last - i) * (last - i - 1) / 2;
            continue;
        }
        if (unusable_second(i, j)) {
            // Passes over the last - j triples that share (i, j), so 11 (1,2,3) becomes 13
            // (1,3,4). The third member is left to build_lists.
            c += last - j;
            continue;
        }
        member[1] = i;
        member[2] = j;
        member[3] = l;
        members = 3;
        return true;
    }
}

// Lists from the signature; false rejects the combination.
bool build_lists(const AssemblageSignature& signature)
{
    auto& as = assemblage_state;
    // Both counts restart here because a rejected combination can leave partly filled lists
    // behind.
    as.active_count = 0;
    as.pure_count = 0;
    for (int p = system_counts.first_phase; p <= system_counts.phase_count; ++p) {
        if (signature[p] == ' ') continue;
        if (is_pure_phase(p)) {
            const int s = species_standing_for(p);
            if (!may_enter(constituent_code(s)) || as.pure_count >= kMaxConstituents) return false;
            as.pure_list[++as.pure_count] = s;
            continue;
        }
        if (phase_class(p) < kPhaseCandidate) return false;
        for (int e = 1; e <= copy_count(p); ++e) {
            const int c = copy_entry(p, e);
            // A copy may take part only together with its lower-numbered copies, which keeps the
            // same set of interchangeable copies from being tried under several numbers.
            if (c < p && signature[c] == ' ') return false;
        }
        if (as.active_count >= kMaxGroups) return false;
        as.phase_list[++as.active_count] = p;
    }
    as.assemblage_size = as.pure_count + as.active_count;
    return true;
}

// Every non-zero component row is supplied with its sign.
bool supplied()
{
    const auto& as = assemblage_state;
    for (int k = as.first_free_row; k <= as.row_count; ++k) {
        const double b = as.row_value[k];
        if (b == 0.0) continue;
        bool found = false;
        for (int i = 1; i <= as.active_count && !found; ++i) {
            const int p = as.phase_list[i];
            for (int j = first_constituent(p); j <= listed_last_constituent(p); ++j) {
                // The product is positive when coefficient and row value share a sign, so a row of
                // -2 needs a negative coefficient. This is a necessary condition only; it does not
                // prove that the balance can be met with positive amounts.
                if (may_enter(constituent_code(j)) && as.a(j, k) * b > 0.0) {
                    found = true;
                    break;
                }
            }
        }
        for (int i = 1; i <= as.pure_count && !found; ++i) {
            const int s = as.pure_list[i];
            if (may_enter(constituent_code(s)) && as.a(s, k) * b > 0.0) found = true;
        }
        if (!found) return false;
    }
    return true;
}

// Start amounts of the accepted combination.
void give_start_amounts()
{
    auto& as = assemblage_state;
    auto& er = equilibrium_results;
    const auto& mw = minimiser_work;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) er.phase_amount[p] = 0.0;
    if (has_pure_condensed()) {
        for (int s = system_counts.first_condensed_constituent; s <= system_counts.species_count; ++s)
            er.species_amount[s] = 0.0;
    }
    double total = 0.0;
    for (int i = 1; i <= as.active_count; ++i) {
        const int p = as.phase_list[i];
        double sum = 0.0;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
            // Constituents that may not enter keep their current amount, and that amount still
            // counts in the phase sum.
            if (may_enter(constituent_code(j))) er.species_amount[j] = er.remembered_amount[j];
            sum += er.species_amount[j];
        }
        // A phase with nothing remembered starts from the largest amount instead of zero, and that
        // value also enters the average used for the pure phases.
        er.phase_amount[p] = sum == 0.0 ? mw.largest_amount : sum;
        total += er.phase_amount[p];
    }
    if (as.pure_count == 0) return;
    // Pure phases start at the mean mixture amount, capped by their own bound: mixtures of 2 and 4
    // give 3, and a bound of 1.5 reduces that to 1.5. The mixture loop must therefore run first.
    const double a = as.active_count > 0 ? total / as.active_count : mw.largest_amount;
    for (int i = 1; i <= as.pure_count; ++i) {
        const int s = as.pure_list[i];
        er.species_amount[s] = std::min(mw.constituent_bound[s], a);
    }
}

}  // namespace

// Resumes from the stored trial number and loops until a combination passes every test, then
// leaves its lists and start amounts in the shared state. An assemblage_size of 0 tells the caller
// that the combinations are exhausted.
void choose_trial_assemblage()
{
    auto& w = iteration_work;
    auto& as = assemblage_state;
    const int n_it = w.outer.iteration;
    AssemblageSignature& signature = w.assemblage_signature(n_it);
    for (;;) {
        ++w.trial_number;
        // Wipes the marks of a combination rejected on the previous pass, which would otherwise
        // join this one.
        signature.blank();
        int c = w.trial_number;
        OneBased<int, 3> member{};
        int members = 0;
        const bool found = enumerate(c, member, members);
        // Stores the number after any skips, so the next increment continues behind the
        // combination actually examined.
        w.trial_number = c;
        if (!found) {
            as.assemblage_size = 0;
            return;
        }
        for (int i = 1; i <= members; ++i) signature[member[i]] = 'T';
        // Forced phases are added whatever the combination, so the assemblage can hold more than
        // three phases. One that is already a member is simply marked again.
        for (int k = as.first_free_row; k <= as.row_count; ++k) {
            if (w.forced_row_state[k] == RowCarriers::one) signature[w.forced_phase[k]] = 'T';
        }
        // The order matters: supplied reads the lists that build_lists has just filled.
        if (!build_lists(signature) || !supplied()) continue;
        // Rejects pure phases with linearly dependent compositions, whose amounts the balances
        // could not fix separately. Two with proportional compositions have rank 1, below the
        // count of 2.
        if (as.pure_count >= 2 && species_rank(as.pure_list, as.pure_count, 1, as.row_count) < as.pure_count) continue;
        give_start_amounts();
        return;
    }
}

}  // namespace qv
