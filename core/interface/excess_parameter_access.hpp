// What the excess-parameter routines share: the phase checks of their frame, the walk over a
// phase's parameters and the sublattice bounds their constituent numbers refer to.
#pragma once

#include <cstdint>

namespace qv {

enum class ParameterKind { gibbs = 1, magnetic = 2 };  // keyword positions of table 12

// Internal mixture phase of a caller's phase index, or 0 after 402 (out of range or not a
// mixture phase) or 403 (a mixture phase without constituents).
[[nodiscard]] std::int32_t check_parameter_phase(std::int32_t indexp, std::int32_t* info);

// Slots a parameter starting at `slot` occupies (at least 1).
[[nodiscard]] int parameter_slots(ParameterKind kind, int slot);

// First slot of parameter `number` (1-based) of phase p, or 0 when it has no such parameter.
[[nodiscard]] int parameter_first_slot(int p, ParameterKind kind, int number);

// Number of parameters of phase p of the kind.
[[nodiscard]] int parameter_count(int p, ParameterKind kind);

// Sublattices the phase's constituent numbers run through (1 without sublattices), and the
// highest number on sublattices 1..s.
[[nodiscard]] int parameter_sublattices(int p);
[[nodiscard]] int sublattice_bound(int p, int s);

}  // namespace qv
