// What a property evaluation works on, named by its caller: the solver's records, or the own
// scratch of a query that must leave the last results as they are.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_records.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

// The model records (the partial properties, the property work and the excess work among them),
// the per-slot arrays of one state, the listed phases, the point T, P and RT, which the stencil
// steps and puts back, and the conditions the state was calculated under (its target, input
// mode and potential conditions; its T, P and RT are the point's). The relaxed composition is
// the solver's: only a scope on the solver's records asks for it.
struct PropertyScope {
    const ModelRecords& rec;
    EquilibriumResults& results;
    AssemblageState& assemblage;
    double& temperature;
    double& pressure;
    double& rt;
    const CalculationControl& conditions;
};

inline ModelInputs scope_model_inputs(const PropertyScope& s)
{
    return model_inputs_of(s.results, s.assemblage, s.temperature, s.pressure, s.rt);
}

// The solver's records at the calculation's T and P.
inline PropertyScope solver_property_scope()
{
    CalculationControl& c = calculation_control;
    return PropertyScope{.rec = default_model_records(),
                         .results = equilibrium_results,
                         .assemblage = assemblage_state,
                         .temperature = c.temperature,
                         .pressure = c.pressure,
                         .rt = c.rt,
                         .conditions = c};
}

}  // namespace qv
