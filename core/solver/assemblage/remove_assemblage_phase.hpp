// Removal of one phase from the minimiser's assemblage.
#pragma once

namespace qv {

// r >= 1 removes phase r; r <= 0 chooses the phase (-r, when positive, is protected): the one
// of largest Gibbs energy whose removal keeps the mass balance supplied and does not recreate an
// earlier assemblage. The shared flag tells whether a phase was removed.
void remove_assemblage_phase(int r);

}  // namespace qv
