// Gibbs energies G/RT of the listed constituents after their phases were relaxed.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/property_scope.hpp"
#include "solver/results/relax_listed_phases.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

// Which point of a property evaluation's T and P stencil is evaluated: its centre, the state
// itself, or a point a step away from it.
enum class StencilPoint { centre, offset };

// The relaxed composition of the constituent Gibbs energies: the standard-state values
// of the evaluation list, then the listed phases brought to internal equilibrium at fixed amounts
// of the system components by the minimiser's steps, of which only the constituent Gibbs energies
// in in.potential remain. `in` names the arrays of `from` (the solver's, or a copy of them) at
// from's point, and takes the standard-state values; the relaxation varies a copy of those
// (ResultWork). `conditions` are those the state was calculated under. Amounts, fractions,
// activities, the minimiser's assemblage and rows are left as they were. A phase whose model
// this build lacks is refused.
[[nodiscard]] ModelStatus compute_relaxed_gibbs_energies(const RelaxedState& from, ModelInputs& in,
                                                        const CalculationControl& conditions, PropertyList list,
                                                        StencilPoint point);

// The standard state and the current composition by the properties on the scope's records, the
// relaxed composition by the minimiser on the solver's, which alone reads the stencil point. RT =
// R T is left in the scope first, where a relaxation reads it.
[[nodiscard]] inline ModelStatus compute_constituent_gibbs_energies(const PropertyScope& s, PropertyList list,
                                                                    CompositionMode composition, StencilPoint point)
{
    if (s.rec.species_property_work.entry_count >= 1) s.rt = s.rec.evaluation_state.gas_constant * s.temperature;
    ModelInputs in = scope_model_inputs(s);
    if (composition == CompositionMode::relaxed) {
        const RelaxedState from{.results = s.results,
                                .assemblage = s.assemblage,
                                .rec = s.rec,
                                .temperature = s.temperature,
                                .pressure = s.pressure,
                                .rt = s.rt};
        return compute_relaxed_gibbs_energies(from, in, s.conditions, list, point);
    }
    return compute_constituent_gibbs_energies(s.rec, in, list, composition);
}

// The same on the solver's records at the calculation's T and P.
[[nodiscard]] inline ModelStatus compute_constituent_gibbs_energies(PropertyList list, CompositionMode composition,
                                                                    StencilPoint point)
{
    return compute_constituent_gibbs_energies(solver_property_scope(), list, composition, point);
}

}  // namespace qv
