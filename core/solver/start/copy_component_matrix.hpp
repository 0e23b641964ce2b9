// Builds the component basis from the leading rows' basis species and re-expresses every slot in it.
#pragma once

namespace qv {

// nf leading rows have their basis species given; rows nf+1..nr are completed with unit rows.
// Every slot's composition in AssemblageState::row_stoichiometry is then expressed in the new
// basis; coefficients up to 1e-7 vanish except in the slots of incoming-amount conditions.
void copy_component_matrix(int nf, int nr);

}  // namespace qv
