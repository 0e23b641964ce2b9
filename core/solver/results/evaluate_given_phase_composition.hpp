// A caller's composition of a mixture phase in the minimiser's representation, with its molar properties.
#pragma once

namespace qv {

// On entry the constituents of phase p hold given amounts in EquilibriumResults::mole_fraction
// and EquilibriumResults::phase_driving_force(p) the phase's given total amount. On return the
// constituents hold normalised mole fractions in the minimiser's representation (left
// unnormalised when their sum S is 0), the entry holds S, and
// PartialProperties::phase_molar_property(p, 1..5) the molar Cp, H, S, G and V over RT at the
// current temperature and pressure.
void evaluate_given_phase_composition(int p);

}  // namespace qv
