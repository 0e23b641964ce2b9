// Conversion of a mixture phase's raw minimiser state into the results the caller sees.
#pragma once

namespace qv {

// Converts the fractions, amounts, ln activities, partial properties and phase amount of
// mixture phase p into its reported constituents, keeping the phase's extensive properties.
// Called for phases with a positive activity, after ResultWork::saved_mole_fraction holds the
// raw fractions.
void compute_phase_composition_results(int p);

// Mole fraction and amount of each system component in mixture phase p, from its result
// fractions; all 0 when some component content comes out negative.
void compute_phase_component_composition(int p);

// The molar volume of phase p at the current T and P, with the raw fractions and the same
// conversions as the composition results.
void compute_phase_partial_results(int p);

// Puts back the amounts, fractions, phase amount and phase activity the minimiser left in every
// phase whose composition results converted them (quasichemical and sublattice phases), so that
// a continued calculation starts from the minimiser's state rather than from the reported one.
void restore_minimiser_state();

}  // namespace qv
