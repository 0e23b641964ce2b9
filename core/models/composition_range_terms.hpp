// Extra Gibbs-energy terms of constituents outside their suggested composition range, and the
// pair-fraction split of quasichemical phases.
//
// For a constituent with weight W (over RT) and limit c, outside the range (y > c for an
// upper limit, y < -c for a lower one) the phase gains S = W (1 + 2 z ln z - z^2), with
// z = y/(-c) below a lower limit and z = (1 - y)/(1 - c) above an upper one; the partial
// values of S are added to the constituents' potentials. Each term and its slope vanish at
// z = 1, so the potentials are continuous where a term switches on.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// -1 for a constituent whose term applied at the evaluated temperature (the result table marks
// it); kept until the next evaluation of its phase at that temperature.
struct CompositionRangeMarkers {
    OneBased<std::int32_t, kMaxConstituents> range_marker;
};

extern CompositionRangeMarkers composition_range_markers;

// Adds the composition-range terms of mixture phase p to EquilibriumResults::species_potential
// of its counted constituents. `mode` is the evaluation mode of the dispatcher; in modes 3 and
// above a " QUAS " phase takes its end-member fractions from its pair fractions.
void compute_composition_range_terms(int p, int mode);

// For the end members f..D of " QUAS " phase p: adds half of every positive pair fraction to
// target of both members of the pair, then (unless mode is 1) divides by the end member's
// equivalence factor.
void split_pair_fractions(int mode, int p, OneBased<double, kMaxSlots>& target);

}  // namespace qv
