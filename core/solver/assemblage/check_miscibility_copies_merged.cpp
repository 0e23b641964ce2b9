// Re-seeding of a miscibility-gap copy that collapsed onto another copy of its phase.
#include "solver/assemblage/check_miscibility_copies_merged.hpp"

#include <cmath>

#include "data/derived_data.hpp"
#include "data/sublattice_tables.hpp"
#include "models/solution_model_state.hpp"
#include "solver/assemblage/order_miscibility_copy_compositions.hpp"
#include "solver/assemblage/same_phase_composition.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// Relative test at 1% of ac, so ac equal to zero agrees with nothing, and a NaN also fails because
// the comparison is negated. Close values must lie on the same side of 1 unless one of them is 1
// to within 1e-14: 0.995 and 1.004 differ by less than 0.01004 yet do not agree.
bool activities_agree(double ap, double ac)
{
    if (!(std::fabs(ap - ac) < 0.01 * std::fabs(ac))) return false;
    if (std::fabs(ap - 1.0) < 1e-14 || std::fabs(ac - 1.0) < 1e-14) return true;
    return (ap >= 1.0 && ac >= 1.0) || (ap < 1.0 && ac < 1.0);
}

// Position of the first constituent with a non-zero site fraction on the reference sublattice.
int first_occupied_reference_position(int p)
{
    const int reference = derived_composition_data.equivalent_sublattices(p, 1);
    const int offset = phase_table.constituent_offset[p];
    for (int k = 1; k <= sublattice_table.sublattice_constituent_count(p, reference); ++k) {
        if (solution_model_state.site_fraction(offset + k, reference) != 0.0) return k;
    }
    return 0;
}

// Decides whether constituent j may be singled out by a re-seed. Constituents past the species
// range need a present fraction of at least 0.001, or 0.01 in the larger sub models. With
// equivalent sublattices, positions beyond the first occupied one on the reference sublattice are
// refused.
bool eligible_corner(int p, int j)
{
    const double x = equilibrium_results.mole_fraction[j];
    if (j > last_species_constituent(p)) {
        if (j <= listed_last_constituent(p) || x < 0.001) return false;
        if (model_kind(p).in(ModelGroup::sub) && system_counts.declared_constituent_count[p] >= 4 && x < 0.01) return false;
        return true;
    }
    if (model_kind(p).is_plain(ModelFamily::qsol) && species_table.charge[j] < 0.0) return false;
    if (equivalent_sublattice_count(p) > 0) {
        const int reference = derived_composition_data.equivalent_sublattices(p, 1);
        if (sublattice_table.constituent_sublattice_index(j, reference) > first_occupied_reference_position(p)) return false;
    }
    return true;
}

void reseed(int p)
{
    auto& mw = minimiser_work;
    auto& er = equilibrium_results;
    const int n = mw.constituent_list_count;
    if (n <= 1) return;
    const int count_before = mw.reseed_count;
    ++mw.reseed_count;
    mw.reseed_corner = copy_count(p) - 1;
    if (mw.reseed_direction && count_before == 0 && copy_count(p) > 1) {
        for (int i = 1; i <= n; ++i) er.mole_fraction[mw.constituent_list[i]] = 1.0 / n;
    } else {
        int corner = 0;
        // Walks the eligible constituents until the running corner number reaches the re-seed
        // count, so repeated re-seeds move on to other corners. With copy_count 2 and a count
        // starting at 0, the first call takes the first eligible constituent and sets the count to
        // 2; the next raises it to 3 and takes the second.
        for (int i = 1; i <= n && corner == 0; ++i) {
            const int j = mw.constituent_list[i];
            if (!eligible_corner(p, j)) continue;
            const int before = mw.reseed_corner;
            ++mw.reseed_corner;
            if (mw.reseed_corner >= mw.reseed_count) {
                if (before >= mw.reseed_count) mw.reseed_count = 2;
                corner = j;
            }
        }
        if (corner != 0) {
            // Either way the fractions sum to 1. With n = 4 the corner gets 0.999 and the others
            // share 0.001, or the corner gets 0.001 and the others 0.333 each. The corner is
            // written last because the loop also covers it.
            const double f = mw.reseed_direction ? 0.001 : 0.999;
            for (int i = 1; i <= n; ++i) er.mole_fraction[mw.constituent_list[i]] = f / (n - 1);
            er.mole_fraction[corner] = 1.0 - f;
        }
    }
    // Reached even when no corner was found; the fractions then stay as they were, but the flag is
    // still raised.
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) er.trial_amount[j] = er.mole_fraction[j];
    er.phase_activity[p] = 1.0;
    shared_flag() = true;
}

}  // namespace

void check_miscibility_copies_merged(int p, CopyMerge rule)
{
    // Cleared first so that a return without a re-seed, including one for a phase with a single
    // listed constituent, reports false.
    shared_flag() = false;
    if (!has_copies(p)) return;
    const auto& er = equilibrium_results;
    const bool strict = rule == CopyMerge::when_they_match;
    for (int e = 1; e <= copy_count(p); ++e) {
        const int c = copy_entry(p, e);
        // Activities count only once a re-seed has been made; before that, composition alone
        // decides.
        if (minimiser_work.reseed_count != 0 && !activities_agree(er.phase_activity[p], er.phase_activity[c]) && strict) continue;
        if (equivalent_sublattice_count(p) > 0) order_miscibility_copy_compositions(p, CopyPermutation::changes);
        if (!same_phase_composition(p, c, 0.001) && strict) continue;
        reseed(p);
        return;
    }
}

}  // namespace qv
