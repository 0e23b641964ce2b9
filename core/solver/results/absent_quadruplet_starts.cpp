/*
 * Saves start compositions for absent quadruplet phases with positive activity and later hands
 * them over as trial amounts. The two functions share FinalState: one fills the starts and flags
 * each phase, the other consumes the flagged ones.
 */
#include "solver/results/absent_quadruplet_starts.hpp"

#include "data/data_model.hpp"
#include "models/composition_range_terms.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

void keep_absent_quadruplet_starts()
{
    if (!has_solution_constituents()) return;
    const EquilibriumResults& r = equilibrium_results;
    FinalState& d = result_work.final_state;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        // Skipped phases keep any start and flag from an earlier call; a NaN activity is skipped
        // too.
        if (!phase_attributes.quadruplet_phase[p] || !(r.phase_activity[p] > 0.0) || r.phase_amount[p] != 0.0) continue;
        // The site fractions of the minimiser's quadruplets, whatever phase was evaluated last.
        update_site_fractions(p);
        normalise_phase_fractions(default_model_records(), p, d.quadruplet_start, r.mole_fraction, d.quadruplet_scale[p]);
        d.quadruplet_start_set[p] = true;
    }
}

void take_absent_quadruplet_starts()
{
    FinalState& d = result_work.final_state;
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (!d.quadruplet_start_set[p]) continue;
        // Clearing the flag makes each kept start good for one use; a repeated call copies
        // nothing.
        d.quadruplet_start_set[p] = false;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_model_constituent[p]; ++j) {
            equilibrium_results.trial_amount[j] = d.quadruplet_start[j];
        }
    }
}

}  // namespace qv
