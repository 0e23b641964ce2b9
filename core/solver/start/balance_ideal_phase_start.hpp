// A fresh start of an ideal phase at the composition its potentials imply, holding the totals.
#pragma once

namespace qv {

// Where the rows' basis constituents lie in one plain ideal mixture phase and in pure condensed
// phases only, solves for the potentials at which that phase, at the composition they imply,
// and the pure basis phases hold the totals (pure phases at their standard potential, potential
// rows fixed), and starts the phase, its amount, the pure basis amounts and the row potentials
// there; returns the phase. Leaves the start as it was and returns 0 where that does not apply
// or the solution is not found (or needs a negative amount of a pure basis phase).
int balance_ideal_phase_start();

}  // namespace qv
