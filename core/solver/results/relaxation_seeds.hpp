// Relaxed amounts kept between the points of one property evaluation's T and P stencil.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The stencil's points lie a fraction of a kelvin or of a bar apart, so a relaxation started from
// the relaxed amounts of the points before it (extrapolated linearly) converges in a few updates
// instead of retracing the whole way from the equilibrium state.
struct RelaxationSeeds {
    std::int32_t count = 0;     // seeds held: 0, 1 (the first) or 2 (the first and the last)
    std::int32_t list_mode = 0;  // what the seeds were relaxed for
    std::int32_t phase = 0;
    std::int32_t excess_mode = 0;
    OneBased<double, 2> temperature;
    OneBased<double, 2> pressure;
    OneBased2<double, kMaxSlots, 2> amount;  // species amounts after the relaxation
};

extern RelaxationSeeds& relaxation_seeds;

// Forgets the seeds: a new property evaluation, or another entry of it, relaxes other amounts.
inline void clear_relaxation_seeds() { relaxation_seeds.count = 0; }

}  // namespace qv
