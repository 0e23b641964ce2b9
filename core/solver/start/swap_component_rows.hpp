// Exchange of two component rows of the minimiser with everything that travels with them.
#pragma once

namespace qv {

// Exchanges the row values, saved values and both stoichiometry matrices of rows i and j.
void swap_component_rows(int i, int j);

}  // namespace qv
