// Reader of the phase sections of a data-file: mixture phases, then the pure condensed constituents.
#pragma once

#include <cstdint>

namespace qv {

// Reads the phase sections after the header. False on failure, with ReadFailureContext telling
// where.
[[nodiscard]] bool read_datafile_phases(std::int32_t unit);

// Moves v onto the grid of multiples of 0.00573934896284056 when within 0.0005 of a multiple m
// (m = 3..960, divisible by 3 or 4), unless k v lies within 1e-14 of an integer for some
// k = 1..10.
[[nodiscard]] double snap_to_coordination_grid(double v);

// Stores 1/3 exactly for an antiferromagnetic factor within 1e-6 of it.
[[nodiscard]] double snap_antiferromagnetic_factor(double factor);

}  // namespace qv
