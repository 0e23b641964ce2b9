// A caller's composition of a mixture phase in the minimiser's representation, with its molar properties.
#pragma once

#include "solver/results/property_scope.hpp"

namespace qv {

// On entry the constituents of phase p hold given amounts in the scope's mole_fraction and its
// phase_driving_force(p) the phase's given total amount. On return the constituents hold
// normalised mole fractions in the minimiser's representation (left unnormalised when their sum
// S is 0); a quasichemical pair phase's are those of its end members, amounts given to its pair
// slots counted into them. The entry holds S, and the scope's phase_molar_property(p, 1..5) the molar Cp, H, S, G
// and V over RT at the scope's temperature and pressure.
void evaluate_given_phase_composition(const PropertyScope& scope, int p);

// The same on the solver's records.
inline void evaluate_given_phase_composition(int p) { evaluate_given_phase_composition(solver_property_scope(), p); }

}  // namespace qv
