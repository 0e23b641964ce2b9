// Re-seeding of a miscibility-gap copy that collapsed onto another copy of its phase.
#pragma once

namespace qv {

enum class CopyMerge {
    whatever_the_compositions,  // re-seed against the first copy
    when_they_match,            // only a copy whose composition (after re-seeds, activity) matches
};

// Sets the shared flag when phase p was re-seeded against one of its copies.
void check_miscibility_copies_merged(int p, CopyMerge rule);

}  // namespace qv
