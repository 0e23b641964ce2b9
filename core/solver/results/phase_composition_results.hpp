// Conversion of a mixture phase's raw minimiser state into the results the caller sees.
#pragma once

#include <array>

#include "platform/capacities.hpp"
#include "solver/results/property_scope.hpp"
#include "solver/shared/composition_span.hpp"

namespace qv {

// Partial heat capacity and enthalpy per system component, over RT, fitted to constituents that
// hold amounts over the span of their compositions; 0 beyond the span.
struct ComponentPartials {
    CompositionSpan span;
    std::array<double, kMaxComponents> cp{};
    std::array<double, kMaxComponents> enthalpy{};
    bool fitted = false;
};

// The component values of the state: fitted to the minimiser's constituents of the present
// phases and the present pure constituents, weighted by their amounts. Taken before any phase's
// constituents are converted.
[[nodiscard]] ComponentPartials fit_state_component_partials();

// Whether mixture phase p, present, reports constituents whose partial values come from the
// component values (a pair, quadruplet or site phase): the state's are fitted only where one is.
[[nodiscard]] bool takes_component_partials(int p);

// Converts the fractions, amounts, ln activities, partial properties and phase amount of
// mixture phase p into its reported constituents (ReportedResults, taken from the minimiser's
// state before), keeping the phase's extensive properties. The ionic phase factors, rows and
// standard energies are those of the state `scope` evaluates. Called for phases with a positive
// activity. The reported constituents' partial enthalpies and heat capacities come from the
// phase's component values, beyond the span of what the phase holds from `state`'s.
void compute_phase_composition_results(const PropertyScope& scope, int p, const ComponentPartials& state);
// The same with the state's component values fitted first: before any phase is converted.
void compute_phase_composition_results(const PropertyScope& scope, int p);

// Mole fraction and amount of each system component in mixture phase p, from its result
// fractions; all 0 when some component content comes out negative.
void compute_phase_component_composition(int p);

// The molar volume of phase p at the current T and P, evaluated at the minimiser's fractions,
// with the same conversions as the composition results, evaluated in `scope`.
void compute_phase_partial_results(const PropertyScope& scope, int p);

}  // namespace qv
