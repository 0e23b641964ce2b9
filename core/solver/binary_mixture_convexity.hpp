// Whether a binary polynomial mixture phase can hold a composition inside its own gap.
#pragma once

namespace qv {

// Whether the Gibbs energy of mixture phase p is strictly convex in its composition at every
// temperature of [t_low, t_high] (K): a plain polynomial phase of two constituents whose
// interaction terms are a + b T, with no pressure term. Convex, the tangent at any composition
// lies below the phase's own end members, so no constituent's relative activity in the phase
// exceeds 1 at any state that keeps the phase on or above the plane of the potentials. False
// wherever that cannot be shown.
[[nodiscard]] bool binary_polynomial_phase_convex(int p, double t_low, double t_high);

// Whether the polynomial c[0] + c[1] x + ... + c[degree] x^degree is positive on [0, 1]
// beyond `margin`, shown through its Bernstein coefficients, subdivided where they do not show it.
[[nodiscard]] bool polynomial_positive_on_unit_interval(const double* c, int degree, double margin);

}  // namespace qv
