// The order of the six Gibbs-energy coefficient columns of every range.
#pragma once

#include <cstdint>

namespace qv {

// Rewrites the coefficient columns of every stored range so that column k multiplies basis
// function k (1, T, T lnT, T2, T3, 1/T) and makes the term list 1..6; the Gibbs energies the
// ranges describe stay as they were. Does nothing when the list already is 1..6. A list that
// names another basis (0 the volume factor, 7 P, 8 P2) has no place among the six columns: the
// ranges are left untouched, false is returned and *outside holds the first such basis number.
[[nodiscard]] bool bring_terms_into_canonical_order(std::int32_t* outside);

}  // namespace qv
