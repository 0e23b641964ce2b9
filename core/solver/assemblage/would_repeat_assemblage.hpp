// Cycle test on assemblage signatures.
#pragma once

#include <cstdint>

namespace qv {

inline constexpr int kWithPhase = 1;
inline constexpr int kWithoutPhase = 2;

// Signature 0 := the signature of the current outer iteration with phase p present (kWithPhase)
// or absent (kWithoutPhase); true (-1) when an earlier outer iteration had that signature, else 0.
[[nodiscard]] std::int32_t would_repeat_assemblage(int p, int mode);

// True (-1) when removing phase p gives the signature of an earlier outer iteration whose step
// collapsed, else 0.
[[nodiscard]] std::int32_t removal_repeats_collapsed_trial(int p);

}  // namespace qv
