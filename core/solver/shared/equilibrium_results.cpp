#include "solver/shared/equilibrium_results.hpp"

#include "data/data_model.hpp"
#include "platform/reset_in_place.hpp"

namespace qv {

void reset_equilibrium_results()
{
    EquilibriumResults& r = equilibrium_results;
    reset_in_place(r);
    // A component slot is no phase constituent: its energy stays far above any real one until
    // the minimiser gives it a potential.
    for (int j = system_counts.first_component_slot; j <= system_counts.last_component_slot; ++j) {
        r.standard_potential[j] = 1e11;
        r.species_potential[j] = 1e11;
    }
}

}  // namespace qv
