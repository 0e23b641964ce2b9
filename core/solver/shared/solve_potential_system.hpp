// The small symmetric system of component potentials, phase amount changes and pure amounts.
#pragma once

namespace qv {

// Modes of solve_potential_system besides a phase number.
inline constexpr int kSolveGivenSystem = 0;  // the system the caller left in the work record
inline constexpr int kSolveAssemblage = -1;  // any negative mode

// kSolveGivenSystem solves the system the caller left in IterationWork::newton_matrix and
// newton_rhs; a negative mode (kSolveAssemblage) assembles the system of the current assemblage
// first, a positive mode p that of the single phase p. Rows and unknowns first..last are solved into
// LinearSolverWork::solution by unknown number. In a negative mode a negligible or huge pivot
// of a phase unknown, or of a row with a non-zero value, stops the solve and returns false, as
// does a negative mode with more unknowns than the system holds.
// Potential of potential row i, fixed by its condition: the condition's value plus the basis
// species' standard part.
[[nodiscard]] double fixed_row_potential(int i);

[[nodiscard]] bool solve_potential_system(int mode, int first, int last);

}  // namespace qv
