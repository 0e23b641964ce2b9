// The record of partial molar Cp, H, S, G and V of constituents and the modes of their evaluation
// (compute_partial_properties, which evaluates the solver's records, is in solver/results).
#pragma once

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

// Evaluation modes: which properties are formed.
inline constexpr int kAllProperties = 0;    // Cp, H, S, G and V of constituents first..last of a phase
inline constexpr int kVolumeOnly = 1;       // V only
inline constexpr int kNoVolume = 2;         // Cp, H, S and G
inline constexpr int kAssemblage = 3;       // all five for the minimiser's current assemblage

// Composition modes: how the constituent Gibbs energies are taken.
inline constexpr int kStandardState = 0;    // pure standard-state values
inline constexpr int kCurrentComposition = 2;  // in the phase at its current composition
inline constexpr int kRelaxed = 3;          // after internal re-equilibration of the phase

// Pressure step of the volume difference, bar: half of P below 20 bar, 10 bar below 1000 bar,
// else 1 % of P.
[[nodiscard]] double pressure_step(double p);

}  // namespace qv
