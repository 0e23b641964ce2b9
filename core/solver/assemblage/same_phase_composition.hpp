// Composition comparison of two phases with the same constituent layout (miscibility-gap copies).
#pragma once

namespace qv {

// True when every mole fraction of a is 0, or every fraction of a differs from that of b at the
// same position by less than t. With mode 1, a comparison that passed on the fractions also
// gives a the activity of b.
[[nodiscard]] bool same_phase_composition(int a, int b, double t, int mode = 0);

// True when every mole fraction of phase p is 0.
[[nodiscard]] bool phase_fractions_all_zero(int p);

}  // namespace qv
