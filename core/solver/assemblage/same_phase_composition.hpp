// Composition comparison of two phases with the same constituent layout (miscibility-gap copies).
#pragma once

namespace qv {

// True when every mole fraction of a is 0, or every fraction of a differs from that of b at the
// same position by less than t. With CompositionComparison::take_activity, a comparison that passed on the
// fractions also gives a the activity of b.
enum class CompositionComparison { compare_only, take_activity };
[[nodiscard]] bool same_phase_composition(int a, int b, double t,
                                         CompositionComparison mode = CompositionComparison::compare_only);

// True when every mole fraction of phase p is 0.
[[nodiscard]] bool phase_fractions_all_zero(int p);

}  // namespace qv
