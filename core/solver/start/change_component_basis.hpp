// Exchanges the basis species of the determined rows for the iteration's candidates.
#pragma once

namespace qv {

// Re-expresses the rows in the basis of IterationWork::basis_candidate and forms the row totals
// from the basis amounts. When an open row would receive a non-zero total everything is put
// back and AssemblageState::determined_rows is set to 0.
void change_component_basis();

}  // namespace qv
