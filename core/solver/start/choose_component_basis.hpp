// Independent component rows of this calculation, chosen by the rank of the taking-part constituents.
#pragma once

namespace qv {

// Sets AssemblageState::row_count (the rank) with the dependent rows behind it. Leaves
// kCalcNoIndependentAmount when no mass-balance row is independent of the potential rows,
// kCalcMassBalanceUnsolved when a dependent row has a non-zero total, unless merging is asked for
// and the other rows' combination gives that total (see AssemblageState::merge_dependent_rows).
void choose_component_basis();

}  // namespace qv
