// Exchange of the complete state of two mixture phases.
#include "solver/assemblage/swap_phases.hpp"

#include <utility>

#include "data/data_model.hpp"
#include "data/sublattice_tables.hpp"
#include "models/solution_model_state.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

// Exchanges the state of two mixture phases in place, from the phase totals through the list
// entries and constituent values to the site fractions. Loop bounds and model tests are read from
// b alone, so a must have the same model and constituent layout.
void swap_phases(int a, int b)
{
    using namespace qv::solver;
    auto& er = equilibrium_results;
    auto& as = assemblage_state;
    std::swap(er.phase_activity[a], er.phase_activity[b]);
    std::swap(er.phase_amount[a], er.phase_amount[b]);
    if (model_kind(b).magnetic) {
        std::swap(er.phase_magnetic_moment[a], er.phase_magnetic_moment[b]);
        std::swap(er.phase_curie_temperature[a], er.phase_curie_temperature[b]);
    }
    // Both labels are handled in one pass with an else, so that an entry just changed to b is not
    // changed back: with a = 3 and b = 5, the list 3, 5, 7 becomes 5, 3, 7.
    for (int i = 1; i <= as.active_count; ++i) {
        if (as.phase_list[i] == a)
            as.phase_list[i] = b;
        else if (as.phase_list[i] == b)
            as.phase_list[i] = a;
    }
    const int fa = first_constituent(a);
    const int fb = first_constituent(b);
    for (int i = 0; i <= last_constituent(b) - fb; ++i) {
        const int ja = fa + i;
        const int jb = fb + i;
        std::swap(er.species_potential[ja], er.species_potential[jb]);
        std::swap(er.mole_fraction[ja], er.mole_fraction[jb]);
        std::swap(er.species_amount[ja], er.species_amount[jb]);
        std::swap(er.trial_amount[ja], er.trial_amount[jb]);
        // The coefficient rows belong to the constituents and move with their amounts and
        // potentials.
        for (int k = 1; k <= system_counts.component_count; ++k) std::swap(as.a(ja, k), as.a(jb, k));
    }
    // Phases without site fractions, and plain subs phases, are complete at this point.
    if (!keeps_site_fractions(b) || model_kind(b).is_plain(ModelFamily::subs)) return;
    if (model_kind(b).is_plain(ModelFamily::subi)) std::swap(as.phase_factor[a], as.phase_factor[b]);
    auto& y = solution_model_state.site_fraction;
    for (int s = 1; s <= sublattice_count(b); ++s) {
        const int n = sublattice_table.sublattice_constituent_count(b, s);
        // Each phase has its own offset into the site fraction table, so slot i of a sublattice is
        // matched through both offsets.
        const int oa = phase_table.constituent_offset[a];
        const int ob = phase_table.constituent_offset[b];
        for (int i = 1; i <= n; ++i) std::swap(y(oa + i, s), y(ob + i, s));
    }
}

}  // namespace qv
