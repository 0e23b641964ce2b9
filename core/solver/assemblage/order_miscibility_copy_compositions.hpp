// Canonical order of the equivalent sublattices of a phase, so that permuted compositions compare equal.
#pragma once

namespace qv {

// Sorts the equivalent sublattices of phase p by decreasing site fraction of the reference
// constituent, and in the kPermute... mode moves more with them.
inline constexpr int kPermuteAmounts = 1;    // the species amounts, when the phase is present
inline constexpr int kPermuteFractions = 2;  // nothing more
inline constexpr int kPermuteChanges = 3;    // the amount changes and trial amounts
void order_miscibility_copy_compositions(int p, int mode);

}  // namespace qv
