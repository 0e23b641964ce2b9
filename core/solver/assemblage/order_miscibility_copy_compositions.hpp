// Canonical order of the equivalent sublattices of a phase, so that permuted compositions compare equal.
#pragma once

namespace qv {

// Sorts the equivalent sublattices of phase p by decreasing site fraction of the reference
// constituent, and in the CopyPermutation mode moves more with them.
enum class CopyPermutation {
    amounts,         // the species amounts, when the phase is present
    fractions_only,  // nothing more
    changes,         // the amount changes and trial amounts
};
void order_miscibility_copy_compositions(int p, CopyPermutation mode);

}  // namespace qv
