// Bounds on a mixture constituent's activity over a temperature range: whether a binary
// polynomial mixture phase can hold a composition inside its own gap, and how far an ionic
// liquid's end member can rise.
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

// The largest c for which no s in [0, 1) gives ln(1 - s) + c s^2 above `bound` (> 0), found by
// halving, never above the true value.
[[nodiscard]] double largest_regular_curvature_below(double bound);

// Whether the relative activity of constituent j stays below e^bound (bound > 0) in every state
// the system reports at temperatures in [t_low, t_high] (K). Shown for an end member of an ionic
// liquid of one cation of charge 1 whose interactions are regular (zeroth order, a + b T) pairs
// of its anion-sublattice species: its activity y_e exp(mu_e^E / RT) is at most
// max over s of (1 - s) exp(c s^2), c = C / RT, where C bounds mu_e^E / (1 - y_e)^2. Where that
// does not keep it below, an entered pure condensed phase of the end member's proportions whose
// G and the end member's are a + b T bounds it through the plane of the potentials, which no
// pure phase lies below. False wherever neither is shown at some temperature of the range.
[[nodiscard]] bool ionic_end_member_activity_below(int j, double bound, double t_low, double t_high);

}  // namespace qv
