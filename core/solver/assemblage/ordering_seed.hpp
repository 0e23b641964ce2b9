// The disordered state of an order/disorder phase's ordered form, and the tilt that leaves it.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Site fractions within this share of the phase amount count as the disordered state.
inline constexpr double kNearlyAlike = 1e-6;

// Whether the end-member amounts of ordered form p give the same site fractions on its
// sublattices of equal size (each the sum over the end members holding that constituent there),
// within `tolerance` of the phase amount: p is then in its partner's disordered state.
[[nodiscard]] bool sublattices_alike(int p, const OneBased<double, kMaxSlots>& amount, double tolerance);

// Whether mixture phase p is the ordered form of an order/disorder pair.
[[nodiscard]] bool is_ordered_form(int p);

// At the disordered state every first derivative of the ordering vanishes: no step and no
// driving-force pass ever orders a phase that starts there, however much lower its ordered
// state lies. When ordered form p is there, tilts its end members towards one sublattice each,
// by a share small enough not to matter where ordering does not pay; where it does, the
// iterations take it from there.
void tilt_if_disordered(int p, OneBased<double, kMaxSlots>& amount);

}  // namespace qv
