/*
 * Sets up property evaluations in scratch storage: the solver's composition and potentials are
 * copied in first, then a scope is bound to the scratch results and work arrays.
 */
#include "interface/property_scratch.hpp"

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {

void take_solver_inputs(PropertyScratch& scratch)
{
    const EquilibriumResults& r = equilibrium_results;
    EquilibriumResults& s = scratch.results;
    copy_composition(r, s);
    s.species_potential = r.species_potential;
    s.standard_potential = r.standard_potential;
}

// scope_ is built from rec_, so rec_ must stay declared before it: members are initialised in
// declaration order.
ScratchEvaluation::ScratchEvaluation(PropertyScratch& scratch, EvaluationState& point, double& t, double& p, double& rt)
    : rec_(with_own_property_work(default_model_records(), point, scratch.partials, scratch.property_work,
                                  scratch.excess_work, scratch.model_state, scratch.range_markers)),
      scope_{.rec = rec_,
             .results = scratch.results,
             .assemblage = assemblage_state,
             .temperature = t,
             .pressure = p,
             .rt = rt,
             .conditions = calculation_control}
{
}

}  // namespace qv
