// Zero amounts, fractions, activities and properties, so that no stale phase looks present.
#include "solver/assemblage/clear_phase_amounts.hpp"

#include "models/solution_gibbs_energy.hpp"
#include "properties/partial_properties.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/iteration_work.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

// Works in two passes over shared state: first the constituents of every phase group, then the
// values kept per mixture phase. It does not itself write trial_amount, phase_amount or
// phase_driving_force, so a caller that needs those reset must do so separately.
void clear_phase_amounts()
{
    const SystemCounts& c = system_counts;
    EquilibriumResults& r = equilibrium_results;
    PartialProperties& pp = partial_properties;
    for (int g = c.first_phase; g <= last_phase_group(); ++g) {
        for (int j = phase_table.first_constituent[g]; j <= phase_table.last_gibbs_constituent[g]; ++j) {
            // The logarithm of a zero activity would be minus infinity; this finite floor keeps
            // later arithmetic on it finite.
            r.ln_activity[j] = -kLnHuge;  // no activity
            iteration_work.amount_change[j] = 0.0;
            iteration_work.driving_force[j] = 0.0;
            r.mole_fraction[j] = 0.0;
            r.species_amount[j] = 0.0;
            pp.cp[j] = 0.0;
            pp.enthalpy[j] = 0.0;
            pp.entropy[j] = 0.0;
            pp.gibbs_energy[j] = 0.0;
            pp.volume[j] = 0.0;
        }
    }
    // Leaving here skips the phase activities and molar properties too, which then keep their
    // earlier values.
    if (!has_solution_constituents()) return;
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        r.phase_activity[p] = 0.0;
        if (phase_attributes.sublattice_phase[p]) compute_site_fractions(p, kSiteFractionsClear);
        // Properties are numbered from 1, so the bound is inclusive.
        for (int k = 1; k <= kPropertyCount; ++k) partial_properties.phase_molar_property(p, k) = 0.0;
    }
}

}  // namespace qv
