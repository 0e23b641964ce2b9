// Canonical order of the equivalent sublattices of a phase, so that permuted compositions compare equal.
#pragma once

namespace qv {

// Sorts the equivalent sublattices of phase p by decreasing site fraction of the reference
// constituent. Mode 1 moves the species amounts of the permuted end members with them (when
// the phase is present), mode 3 their amount changes and trial amounts, mode 2 nothing more.
void order_miscibility_copy_compositions(int p, int mode);

}  // namespace qv
