// The work record of the result table and the marks cleared before each calculation.
#include "listings/listing_work.hpp"

#include "solver/shared/equilibrium_results.hpp"

namespace qv {

void clear_listing_marks()
{
    for (int i = 1; i <= kFootnoteMarkers; ++i) listing_work.footnote_count[i] = 0;
    for (int p = 1; p <= kMaxMixturePhases; ++p) equilibrium_results.phase_note[p] = PhaseNote::none;
}

}  // namespace qv
