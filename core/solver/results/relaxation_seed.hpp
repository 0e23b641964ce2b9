// The relaxed amounts of the first relaxation of one property evaluation.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The points of a property evaluation's T and P stencil lie a fraction of a kelvin or of a bar
// from its centre. Started from the centre's relaxed amounts rather than from the equilibrium
// state, a point's relaxation does not retrace the centre's way (long for a phase far from its
// internal equilibrium, such as an absent gas); all points still start from one state, so the
// small errors the relaxations leave cancel in the stencil's differences as before.
struct RelaxationSeed {
    bool held = false;
    std::int32_t list_mode = 0;  // what the seed was relaxed for
    std::int32_t phase = 0;
    std::int32_t excess_mode = 0;
    OneBased<double, kMaxSlots> amount;  // species amounts after the relaxation
    // Whether an ideal phase relaxed alone may still be settled in its potentials (see
    // relax_listed_phases); false from the first point of the evaluation that did not settle.
    bool settling = true;
};

extern RelaxationSeed& relaxation_seed;

// Forgets the seed: another property evaluation relaxes other amounts.
inline void clear_relaxation_seed()
{
    relaxation_seed.held = false;
    relaxation_seed.settling = true;
}

}  // namespace qv
