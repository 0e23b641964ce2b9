// Re-seeding of a miscibility-gap copy that collapsed onto another copy of its phase.
#pragma once

namespace qv {

// Sets the shared flag when phase p was re-seeded because its composition (and, after earlier
// re-seeds, its activity) matches one of its copies; strict = 0 re-seeds against the first copy
// whatever the compositions.
void check_miscibility_copies_merged(int p, int strict);

}  // namespace qv
