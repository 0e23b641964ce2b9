// Amounts of the rows' basis constituents that meet the component totals.
#pragma once

namespace qv {

// Solves the mass-balance rows for the amounts of their basis constituents into
// LinearSolverWork::solution; amounts between -1e-15 and 0 become 0. Returns false when a final
// pivot is exactly 0 (the basis is singular).
[[nodiscard]] bool solve_basis_amounts();

}  // namespace qv
