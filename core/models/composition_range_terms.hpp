// Extra Gibbs-energy terms of constituents outside their suggested composition range, the
// pair-fraction split of quasichemical phases and the fraction routines of quadruplet phases.
//
// For a constituent with weight W (over RT) and limit c, outside the range (y > c for an
// upper limit, y < -c for a lower one) the phase gains S = W (1 + 2 z ln z - z^2), with
// z = y/(-c) below a lower limit and z = (1 - y)/(1 - c) above an upper one; the partial
// values of S are added to the constituents' potentials. Each term and its slope vanish at
// z = 1, so the potentials are continuous where a term switches on.
//
// A quadruplet phase (" SUBG", " SUBQ") takes y of a pair from its two site fractions (the
// smaller against the limit); the pair terms are scaled to the pair's formula unit and the
// quadruplets get the coordination-weighted average of their pairs' terms.
#pragma once

#include <cstdint>

#include "models/model_inputs.hpp"
#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct ModelRecords;

// -1 for a constituent whose term applied at the evaluated temperature (the result table marks
// it); kept until the next evaluation of its phase at that temperature.
struct CompositionRangeMarkers {
    OneBased<std::int32_t, kMaxConstituents> range_marker;
};

extern CompositionRangeMarkers& composition_range_markers;

// Adds the composition-range terms of mixture phase p, at the fractions and T of `in`, to the
// potentials of its counted constituents. `mode` is the evaluation mode of the dispatcher; from kEvalIteration
// on a " QUAS " phase takes its end-member fractions from its pair fractions. For a
// quadruplet phase the terms are left in ExcessModelWork::saved_partials.
void compute_composition_range_terms(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode);

// For quadruplet phase p: `fractions` of its pairs f..D from its current site fractions,
// normalised to sum 1, and in `result` the phase amount in pair formula units from the
// constituent `amounts` (0 when the pair fractions sum to 0).
void normalise_phase_fractions(const ModelRecords& rec, int p, OneBased<double, kMaxSlots>& fractions,
                               const OneBased<double, kMaxSlots>& amounts, double& result);

// For quadruplet phase p: ExcessModelWork::saved_partials of its quadruplets from those of its
// pairs f..D, averaged with the coordination numbers (and, for a reciprocal quadruplet, the
// sublattice-2 charges) as weights. A constituent the pairs did not form gets 0.
void average_pair_coordination(const ModelRecords& rec, int p);

// Modes of split_pair_fractions.
enum class PairHalves {
    per_equivalent,  // then divided by the equivalence factor
    only,
};
inline constexpr PairHalves kPairHalvesPerEquivalent = PairHalves::per_equivalent;
inline constexpr PairHalves kPairHalvesOnly = PairHalves::only;

// For the end members f..D of " QUAS " phase p: adds half of every positive pair fraction (of
// the mole fractions `fractions`) to target of both members of the pair, then in mode
// kPairHalvesPerEquivalent divides by the end member's equivalence factor.
void split_pair_fractions(const ModelRecords& rec, PairHalves mode, int p, const OneBased<double, kMaxSlots>& fractions,
                          OneBased<double, kMaxSlots>& target);

}  // namespace qv
