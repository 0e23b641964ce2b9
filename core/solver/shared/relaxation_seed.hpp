// The relaxed amounts of the relaxations of one property evaluation, from which the next starts.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"
#include "properties/partial_properties.hpp"

namespace qv {

// The points of a property evaluation's T and P stencil lie a fraction of a kelvin or of a bar
// from its centre. Started from the centre's relaxed amounts rather than from the equilibrium
// state, a point's relaxation does not retrace the centre's way (long for a phase far from its
// internal equilibrium, such as an absent gas). Once two or more points at the centre's pressure
// are relaxed, the next one starts from their amounts extrapolated in T, which leaves it a
// residue of the order of the step squared instead of the step.
inline constexpr int kSeedPoints = 3;  // relaxed points the extrapolation uses

struct RelaxationSeed {
    bool held = false;
    PropertyList list = PropertyList::all;  // what the seed was relaxed for
    std::int32_t phase = 0;
    EvalMode excess_mode = EvalMode::none;
    double pressure = 0.0;                // bar, of the centre
    OneBased<double, kMaxSlots> amount;  // species amounts after the centre's relaxation
    // The last relaxed points at the centre's pressure, the centre first: temperature and amounts.
    std::int32_t point_count = 0;
    OneBased<double, kSeedPoints> point_temperature;
    OneBased2<double, kSeedPoints, kMaxSlots> point_amount;
    // Whether an ideal phase relaxed alone may still be settled in its potentials (see
    // relax_listed_phases); false from the first point of the evaluation that did not settle.
    bool settling = true;
    // Whether a relaxation of the evaluation settled linearly (see relax_listed_phases): the
    // residue such a relaxation leaves depends on its start, and only a common start keeps it
    // smooth in T, as the stencil's second difference needs; from an extrapolated start it is
    // relaxed closer instead.
    bool linear = false;
};

extern RelaxationSeed& relaxation_seed;

// Forgets the seed: another property evaluation relaxes other amounts.
inline void clear_relaxation_seed()
{
    relaxation_seed.held = false;
    relaxation_seed.settling = true;
    relaxation_seed.linear = false;
}

}  // namespace qv
