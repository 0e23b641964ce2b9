// Gibbs energies G/RT of the listed constituents after their phases were relaxed.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"
#include "properties/partial_properties.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

// Which point of a property evaluation's T and P stencil is evaluated: its centre, the state
// itself, or a point a step away from it.
enum class StencilPoint { centre, offset };

// The relaxed composition of the constituent Gibbs energies: the standard-state values
// of the evaluation list, then the listed phases brought to internal equilibrium at fixed amounts
// of the system components by the minimiser's steps, of which only the constituent Gibbs energies
// in in.potential remain. `in` names the arrays of the equilibrium results and the minimiser's
// rows, which the relaxation works on, and the caller leaves RT = R T in the calculation's record.
// Amounts, fractions, activities, the phases' model values and the minimiser's assemblage are as
// before the call. A phase whose model this build lacks is refused.
[[nodiscard]] ModelStatus compute_relaxed_gibbs_energies(ModelInputs& in, PropertyList list, StencilPoint point);

// The standard state and the current composition by the properties, the relaxed composition by
// the minimiser, which alone reads the stencil point. RT = R T is left in CalculationControl
// first, where a relaxation reads it.
[[nodiscard]] inline ModelStatus compute_constituent_gibbs_energies(PropertyList list, CompositionMode composition,
                                                                    StencilPoint point)
{
    if (species_property_work.entry_count >= 1) {
        calculation_control.rt = evaluation_state.gas_constant * calculation_control.temperature;
    }
    ModelInputs in = solver_model_inputs();
    if (composition == CompositionMode::relaxed) return compute_relaxed_gibbs_energies(in, list, point);
    return compute_constituent_gibbs_energies(default_model_records(), in, list, composition);
}

}  // namespace qv
