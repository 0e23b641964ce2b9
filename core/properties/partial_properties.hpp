// The record of partial molar Cp, H, S, G and V of constituents and the modes of their evaluation
// (compute_partial_properties, which evaluates the solver's records, is in solver/results).
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"
#include "properties/property_positions.hpp"

namespace qv {

// One process-wide instance; every value divided by RT of the central state.
struct PartialProperties {
    OneBased<double, kMaxConstituents> cp;            // Cp/RT, 1/K
    OneBased<double, kMaxConstituents> enthalpy;      // H/RT
    OneBased<double, kMaxConstituents> entropy;       // S/RT, 1/K
    OneBased<double, kMaxConstituents> gibbs_energy;  // G/RT
    OneBased<double, kMaxConstituents> volume;        // V/RT, dm3/J
    // Molar Cp, H, S, G, V of each mixture phase over RT (property order of SystemTotals).
    OneBased2<double, kMaxMixturePhases, kPropertyCount> phase_molar_property;
    // Magnetic terms of one constituent, left by the magnetic contribution.
    double magnetic_cp = 0.0;
    double magnetic_enthalpy = 0.0;
    double magnetic_entropy = 0.0;
    double magnetic_gibbs_energy = 0.0;
};

extern PartialProperties& partial_properties;

// Which properties are formed, and for which list of constituents.
enum class PropertyList : std::int32_t {
    all = 0,          // Cp, H, S, G and V of constituents first..last of a phase
    volume_only = 1,  // V only
    no_volume = 2,    // Cp, H, S and G
    assemblage = 3,   // all five for the minimiser's current assemblage
};

// Whether the list is the minimiser's assemblage rather than one phase or pure constituent.
[[nodiscard]] constexpr bool lists_assemblage(PropertyList list)
{
    return list == PropertyList::assemblage;
}
// Whether the list holds a single entry, the one phase or constituent asked for (every list
// ahead of the assemblage).
[[nodiscard]] constexpr bool lists_one_entry(PropertyList list)
{
    return static_cast<std::int32_t>(list) < static_cast<std::int32_t>(PropertyList::assemblage);
}

// How the constituent Gibbs energies are taken.
enum class CompositionMode : std::int32_t {
    standard_state = 0,  // pure standard-state values
    given = 1,           // at a caller's composition: a pair phase's end members, pairs at their equilibrium
    current = 2,         // in the phase at its current composition
    relaxed = 3,         // after internal re-equilibration of the phase
};

// Pressure step of the volume difference, bar: half of P below 20 bar, 10 bar below 1000 bar,
// else 1 % of P.
[[nodiscard]] double pressure_step(double p);

}  // namespace qv
