// Candidate miscibility-gap copies that coincide with a present copy lose their driving force.
#include "solver/assemblage/seed_miscibility_gap_copies.hpp"

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/assemblage/is_disordered_order_phase.hpp"
#include "solver/assemblage/order_miscibility_copy_compositions.hpp"
#include "solver/assemblage/same_phase_composition.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

// Walks a stretch of the phase list and zeroes the driving force of candidates that would only
// duplicate a phase already present. A disordered order/disorder phase is zeroed at once; a copy
// with a driving force above 1e-10 is compared with those of its sister copies that have a
// positive amount. On a match it also takes over the sister's constituent values.
void seed_miscibility_gap_copies(int first, int last)
{
    using namespace qv::solver;
    auto& er = equilibrium_results;
    for (int i = first; i <= last; ++i) {
        const int p = assemblage_state.phase_list[i];
        if (is_disordered_order_phase(p)) {
            er.phase_driving_force[p] = 0.0;
            continue;
        }
        if (!has_copies(p) || !(er.phase_driving_force[p] > 1e-10)) continue;
        for (int e = 1; e <= copy_count(p); ++e) {
            const int c = copy_entry(p, e);
            if (!(er.phase_amount[c] > 0.0)) continue;
            // Equivalent sublattices can hold the same composition in a different order, so both
            // copies are reordered before the comparison; the candidate's trial amounts are then
            // rebuilt from its reordered fractions.
            if (equivalent_sublattice_count(p) > 0) {
                order_miscibility_copy_compositions(c, CopyPermutation::amounts);
                order_miscibility_copy_compositions(p, CopyPermutation::fractions_only);
                for (int j = first_constituent(p); j <= last_species_constituent(p); ++j)
                    er.trial_amount[j] = er.mole_fraction[j] * er.phase_activity[p];
            }
            if (!same_phase_composition(p, c, 5e-5)) continue;
            // Must run before the loop below overwrites the fractions: a candidate whose fractions
            // are all 0 also passes the comparison, and it keeps its own activity.
            if (!phase_fractions_all_zero(p)) er.phase_activity[p] = er.phase_activity[c];
            er.phase_driving_force[p] = 0.0;
            const int fp = first_constituent(p);
            const int fc = first_constituent(c);
            for (int k = 0; k <= last_constituent(p) - fp; ++k) {
                iteration_work.driving_force[fp + k] = iteration_work.driving_force[fc + k];
                er.mole_fraction[fp + k] = er.mole_fraction[fc + k];
                er.trial_amount[fp + k] = er.trial_amount[fc + k];
            }
        }
    }
}

}  // namespace qv
