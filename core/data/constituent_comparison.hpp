// Whether two constituents carry the same Gibbs-energy data.
#pragma once

namespace qv {

// Sets SharedAnswer::flag to false (0) when constituents j1 and j2 carry the
// same Gibbs-energy and volume data per mole of component units, and to true (-1) as soon as
// one item differs. Coefficients are compared relative to each other (1e-6; volumes 1e-5), each
// scaled by the constituent's inverse composition sum.
void compare_constituent_data(int j1, int j2);

}  // namespace qv
