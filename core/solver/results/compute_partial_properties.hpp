// Partial molar Cp, H, S, G and V of constituents at the calculation's current state.
#pragma once

#include "models/model_status.hpp"
#include "properties/partial_properties.hpp"

namespace qv {

// Partial Cp, H, S, G and V over RT of constituents first..last of one phase at the current
// T and P (CalculationControl), with the temperature ranges chosen at
// EvaluationState::evaluation_temperature, into PartialProperties: a five-point stencil of
// 0.1 K steps for Cp and H, a central pressure difference for V. The assemblage list takes the
// minimiser's listed phases (first and last unused; nothing without a listed phase) and is
// refused when they and its pure constituents overfill the evaluation list, as is a phase whose
// model this build lacks. T, RT and P are as before the call.
[[nodiscard]] ModelStatus compute_partial_properties(PropertyList properties, int first, int last, CompositionMode composition);

}  // namespace qv
