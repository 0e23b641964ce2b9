#include "interface/property_scratch.hpp"

#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {

void take_solver_inputs(PropertyScratch& scratch)
{
    const EquilibriumResults& r = equilibrium_results;
    EquilibriumResults& s = scratch.results;
    s.mole_fraction = r.mole_fraction;
    s.species_potential = r.species_potential;
    s.standard_potential = r.standard_potential;
    s.species_amount = r.species_amount;
    s.phase_amount = r.phase_amount;
    s.phase_magnetic_moment = r.phase_magnetic_moment;
    s.phase_curie_temperature = r.phase_curie_temperature;
}

ScratchEvaluation::ScratchEvaluation(PropertyScratch& scratch, EvaluationState& point, double& t, double& p, double& rt)
    : rec_(with_own_property_work(default_model_records(), point, scratch.partials, scratch.property_work,
                                  scratch.excess_work, scratch.model_state, scratch.range_markers)),
      scope_{.rec = rec_,
             .results = scratch.results,
             .assemblage = assemblage_state,
             .temperature = t,
             .pressure = p,
             .rt = rt}
{
}

}  // namespace qv
