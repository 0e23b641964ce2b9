// Merging of miscibility-gap copies whose compositions agree into one listed phase.
#pragma once

#include <cstdint>

namespace qv {

// Marks the copies of phase p (with higher numbers) that are identical to it as merged and
// extends the phase line in TextLineBuffer behind the name with ";#2", "(;#2)" and the like.
// An identical copy takes over p's phase activity.
void merge_identical_copies(std::int32_t p);

}  // namespace qv
