// Canonical order of the equivalent sublattices of a phase.
#include "solver/assemblage/order_miscibility_copy_compositions.hpp"

#include <utility>

#include "data/derived_data.hpp"
#include "data/sublattice_tables.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "models/solution_model_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// Sorts interchangeable sublattices by exchanging neighbours, so that one composition has one
// representation. Each exchange swaps site fractions, rebuilds the mole fractions from them and,
// depending on the mode, permutes the end-member quantities to match.
int slot_of(int j, int s) { return sublattice_bounds.constituent_sublattice_slot(j, s); }

// Mole fractions as products of the site fractions over the sublattices.
void fractions_from_site_fractions(int p)
{
    const auto& y = solution_model_state.site_fraction;
    for (int j = first_constituent(p); j <= last_species_constituent(p); ++j) {
        double x = 1.0;
        for (int s = 1; s <= sublattice_count(p); ++s) x *= y(slot_of(j, s), s);
        // Products below 1e-75 become an exact zero.
        equilibrium_results.mole_fraction[j] = x < 1e-75 ? 0.0 : x;
    }
}

// End members i and k map onto each other when sublattices s and t are exchanged.
bool exchanged_pair(int p, int i, int k, int s, int t)
{
    const auto& index = sublattice_table.constituent_sublattice_index;
    if (index(k, s) != index(i, t) || index(k, t) != index(i, s)) return false;
    for (int u = 1; u <= sublattice_count(p); ++u) {
        if (u == s || u == t) continue;
        if (index(k, u) != index(i, u)) return false;
    }
    return true;
}

void exchange_sublattices(int p, int s, int t, CopyPermutation mode)
{
    auto& y = solution_model_state.site_fraction;
    const int offset = phase_table.constituent_offset[p];
    const int n = sublattice_table.sublattice_constituent_count(p, s);
    // The count comes from s alone, so t must hold equally many constituents.
    for (int k = 1; k <= n; ++k) std::swap(y(offset + k, s), y(offset + k, t));
    fractions_from_site_fractions(p);
    auto& er = equilibrium_results;
    // The site and mole fractions have moved by now; the rest moves only in the changes mode, or
    // in the amounts mode for a phase with a positive amount.
    if (!(mode == CopyPermutation::changes || (mode == CopyPermutation::amounts && er.phase_amount[p] > 0.0))) return;
    const auto& index = sublattice_table.constituent_sublattice_index;
    const int last = last_species_constituent(p);
    for (int i = first_constituent(p); i <= last; ++i) {
        // An end member with the same constituent on both sublattices maps onto itself.
        if (index(i, s) == index(i, t)) continue;
        // Searching only above i handles each pair once; meeting it again from the other side
        // would undo the swap. For example, end member (1,2) trades with (2,1) when i reaches the
        // lower-numbered of the two.
        for (int k = i + 1; k <= last; ++k) {
            if (!exchanged_pair(p, i, k, s, t)) continue;
            if (mode == CopyPermutation::amounts) {
                std::swap(er.species_amount[i], er.species_amount[k]);
            } else {
                std::swap(iteration_work.amount_change[i], iteration_work.amount_change[k]);
                std::swap(er.trial_amount[i], er.trial_amount[k]);
            }
            break;
        }
    }
}

}  // namespace

void order_miscibility_copy_compositions(int p, CopyPermutation mode)
{
    // This runs ahead of the early returns, so it is done even for a phase with nothing to sort.
    compute_site_fractions(p, kSiteFractionsAccumulate);
    const int e = equivalent_sublattice_count(p);
    if (e < 1) return;
    const auto& eq = derived_composition_data.equivalent_sublattices;
    const auto& y = solution_model_state.site_fraction;
    const int reference = eq(p, 1);
    const int offset = phase_table.constituent_offset[p];
    int r = 0;
    for (int k = 1; k <= sublattice_table.sublattice_constituent_count(p, reference); ++k) {
        // The first constituent present on the first equivalent sublattice becomes the sort key,
        // and its row r stays fixed during the sort even though exchanges change the values in it.
        if (y(offset + k, reference) != 0.0) {
            r = offset + k;
            break;
        }
    }
    if (r == 0 || e < 2) return;
    for (int pass = 1; pass <= e - 1; ++pass) {
        for (int k = 2; k <= e - pass + 1; ++k) {
            const int s = eq(p, k - 1);
            const int t = eq(p, k);
            // The strict comparison leaves equal fractions alone. Fractions 0.2, 0.7, 0.5 become
            // 0.7, 0.5, 0.2 in the first pass, and the second finds nothing to exchange.
            if (y(r, s) < y(r, t)) exchange_sublattices(p, s, t, mode);
        }
    }
}

}  // namespace qv
