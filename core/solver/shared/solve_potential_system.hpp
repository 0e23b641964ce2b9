// The small symmetric system of component potentials, phase amount changes and pure amounts.
#pragma once

namespace qv {

// Potential of potential row i, fixed by its condition: the condition's value plus the basis
// species' standard part.
[[nodiscard]] double fixed_row_potential(int i);

// Assembles the system of the current assemblage and solves its rows and unknowns first..last
// into LinearSolverWork::solution by unknown number. A negligible or huge pivot of a phase
// unknown, or of a row with a non-zero value, stops the solve and returns false, as do more
// unknowns than the system holds.
[[nodiscard]] bool solve_assemblage_system(int first, int last);
// The same for the system of the single phase p, which is never refused: an unknown whose pivot
// it cannot take is 0, and a system too large for the work record is not solved.
void solve_phase_system(int p, int first, int last);

}  // namespace qv
