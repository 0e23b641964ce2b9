// Phase notes of the result table, and the removal of phases outside their range of validity.
#pragma once

namespace qv {

// Mode 0 (the solver, unit 0): removes aqueous phases above 5000 bar or 1273.15 K, and aqueous
// and " WAGN" phases whose solvent takes no part, by giving their constituents code 1, and
// records why in EquilibriumResults::phase_note_flag (1 range, 2 solvent). Mode 1 writes the
// notes on the phases so removed on `unit`; 2 and above the magnetic data of that phase.
void write_phase_notes(int mode, int unit);

}  // namespace qv
