// Conversion of a mixture phase's raw minimiser state into the results the caller sees.
#pragma once

#include "solver/results/property_scope.hpp"

namespace qv {

// Converts the fractions, amounts, ln activities, partial properties and phase amount of
// mixture phase p into its reported constituents (ReportedResults, taken from the minimiser's
// state before), keeping the phase's extensive properties. The ionic phase factors, rows and
// standard energies are those of the state `scope` evaluates. Called for phases with a positive
// activity.
void compute_phase_composition_results(const PropertyScope& scope, int p);

// Mole fraction and amount of each system component in mixture phase p, from its result
// fractions; all 0 when some component content comes out negative.
void compute_phase_component_composition(int p);

// The molar volume of phase p at the current T and P, evaluated at the minimiser's fractions,
// with the same conversions as the composition results, evaluated in `scope`.
void compute_phase_partial_results(const PropertyScope& scope, int p);

}  // namespace qv
