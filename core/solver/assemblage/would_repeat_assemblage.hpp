// Cycle test on assemblage signatures.
#pragma once

namespace qv {

inline constexpr int kWithPhase = 1;
inline constexpr int kWithoutPhase = 2;

// Signature 0 := the signature of the current outer iteration with phase p present (kWithPhase)
// or absent (kWithoutPhase); whether an earlier outer iteration had that signature.
[[nodiscard]] bool would_repeat_assemblage(int p, int mode);

// Whether removing phase p gives the signature of an earlier outer iteration whose step collapsed.
[[nodiscard]] bool removal_repeats_collapsed_trial(int p);

}  // namespace qv
