// Partial molar Cp, H, S, G and V of constituents at a state: the calculation's, or a query's own.
#pragma once

#include "models/model_status.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/property_scope.hpp"

namespace qv {

// Partial Cp, H, S, G and V over RT of constituents first..last of one phase at the scope's T and
// P, with the temperature ranges chosen at the scope's evaluation temperature, into the scope's
// PartialProperties, evaluated on the scope's arrays and property work: a five-point stencil of
// 0.1 K steps for Cp and H, a central pressure difference for V. The assemblage list takes the
// scope's listed phases (first and last unused; nothing without a listed phase) and is refused
// when they and its pure constituents overfill the evaluation list, as is a phase whose model
// this build lacks. T and P are as before the call; RT is R T once the list has an entry. The
// relaxed composition asks for the solver's scope.
[[nodiscard]] ModelStatus compute_partial_properties(const PropertyScope& scope, PropertyList properties, int first,
                                                     int last, CompositionMode composition);

// The same on the solver's records at the calculation's T and P.
[[nodiscard]] inline ModelStatus compute_partial_properties(PropertyList properties, int first, int last,
                                                            CompositionMode composition)
{
    return compute_partial_properties(solver_property_scope(), properties, first, last, composition);
}

}  // namespace qv
