// Cycle test on assemblage signatures.
#pragma once

namespace qv {

enum class PhaseInSignature { present, absent };

// Signature 0 := the signature of the current outer iteration with phase p present or absent;
// whether an earlier outer iteration had that signature.
[[nodiscard]] bool would_repeat_assemblage(int p, PhaseInSignature phase);

// Whether removing phase p gives the signature of an earlier outer iteration whose step collapsed.
[[nodiscard]] bool removal_repeats_collapsed_trial(int p);

// Whether removing phase p gives the signature of an earlier outer iteration that ended other
// than by a collapse: one that truly tried that assemblage.
[[nodiscard]] bool removal_repeats_tried_assemblage(int p);

}  // namespace qv
