// Convergence tests of the minimiser's inner iterations.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Tolerance on the relative amount changes in inner iteration n of an assemblage: 1e-8,
// loosened to 1e-7 from 1500 and 1e-5 from 3000 iterations, so that a slow run still ends.
[[nodiscard]] double change_tolerance(int n);

// The damped rule, once an oscillation has cut the step weight and the tracked change no longer
// proves anything: the amounts have settled when every moved constituent i (moved[1..count])
// changed by less than 1e-7 of its amount (change[i] against amount[i]) in a step of length
// lambda that did not collapse. A collapsed step (1e-9) leaves the changes small whatever the
// step equations still ask for, e.g. a pure phase that should vanish.
[[nodiscard]] bool damped_changes_settled(double lambda, const OneBased<std::int32_t, kMaxConstituents>& moved,
                                          int count, const OneBased<double, kMaxSlots>& change,
                                          const OneBased<double, kMaxSlots>& amount);

// At a given volume the pressure follows the gas amount after each step; the amounts have only
// settled when the step equations were solved at the pressure they now give. True without a
// given volume (volume 0), without gas constituents or without gas (gas_amount 0).
[[nodiscard]] bool pressure_settled(double pressure, double solved_pressure, double volume, int gas_constituents,
                                    double gas_amount);

}  // namespace qv
