// Same-named mixture phases with data of their own are phases of their own, not copies.
#pragma once

namespace qv {

// Same-named mixture phases are copies of one phase (the compositions of a miscibility gap) only
// where their data agree. A data-file may list same-named phases that carry other data: each
// keeps its own data and results, so it leaves the copy relation of the others and keeps its
// numbered name. Runs once the phases are named.
void separate_copies_with_own_data();

}  // namespace qv
