// The quadruplet liquids (" SUBG", " SUBQ"): a two-sublattice liquid described by its pairs
// (the unary quadruplets A2/X2, which the data-file lists) and the binary and reciprocal
// quadruplets built from them. The constituents of the minimiser are all quadruplets; the model
// works with their mole fractions x, the pair fractions Q(k) = 1/4 sum_j x_j (positions of j
// holding pair k), the coordination-equivalent fractions P and the site fractions y.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "models/model_inputs.hpp"
#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct ModelRecords;

// Logarithms of fractions the quadruplets share (their members and pairs), each taken once
// per evaluation: a value is kept under its key until the stamp moves on.
template <int Size>
struct SharedLogs {
    std::array<double, Size> value{};
    std::array<std::uint32_t, Size> stamp{};

    double of(int key, double x, std::uint32_t now)
    {
        if (stamp[key] != now) {
            stamp[key] = now;
            value[key] = std::log(x);
        }
        return value[key];
    }
};

struct QuadrupletLogs {
    static constexpr int kSlotKeys = 2 * std::max(kMaxSublatticeConstituents, kMaxConstituents) + 2;
    // Of the positive fractions alone, all taken at the start of an evaluation.
    std::array<double, kSlotKeys> site{}, equivalent{};  // keyed by slot and sublattice
    std::array<double, kMaxConstituents + 1> pair_sum{};  // keyed by pair
    // Taken as the quadruplets need them.
    SharedLogs<kSlotKeys> work;  // keyed by slot and sublattice
    SharedLogs<kMaxConstituents + 1> weight;  // keyed by pair
    std::uint32_t now = 0;  // the stamp of the evaluation running
};

// Per-evaluation values of the quadruplet phases; rewritten at every evaluation of a phase.
struct QuadrupletModelWork {
    // The parameter slot that collects the constant terms of each quadruplet, 0 when none.
    OneBased<std::int32_t, kMaxConstituents> merged_parameter;
    // Per pair, its end-member correction 4 (a + b T + c T ln T) / (RT zeta).
    OneBased<double, kMaxConstituents> extra_gibbs;
    std::uint64_t corrected_pairs = 0;            // the formed pairs whose correction is not 0, as bits
    OneBased<double, kMaxConstituents> pair_sum;  // Q(k) of the pairs
    // Third-species grouping of the current parameter: the constituent each pair is grouped
    // with (0 none), whether it is counted at all, and the group sums.
    OneBased<std::int32_t, kMaxConstituents> assignment;
    OneBased<std::int32_t, kMaxConstituents> grouped;
    OneBased<double, kMaxConstituents> group_sum;
    static_assert(kMaxConstituents <= 64);
    // Per binary quadruplet k, the constituents its fourth factor reads: the pairs with k's
    // common member, and the reciprocal quadruplets that hold k's members.
    OneBased<std::uint64_t, kMaxConstituents> fourth_members;
    QuadrupletLogs logs;
};

extern QuadrupletModelWork& quadruplet_model_work;

// The standard Gibbs energies of quadruplet phase p in the model's form, at T, P of `in`: the
// parameters' extra terms, constant terms of one quadruplet merged into its first parameter,
// pairs per quadruplet, quadruplets from their pairs and merged terms, the pairs' end-member
// corrections. The parameter values of the excess term list must be current.
void prepare_quadruplet_energies(const ModelRecords& rec, const ModelInputs& in, int p);

// The pair fractions Q of quadruplet phase p from the mole fractions of `in`, and the pair
// weights and their sublattice sums of a " SUBQ" phase.
void compute_pair_sums(const ModelRecords& rec, const ModelInputs& in, int p);

// Excess Gibbs energy / RT of quadruplet phase p into ExcessModelWork::phase_excess and its
// derivatives by mole fraction into ExcessModelWork::excess_derivatives (cleared by the caller).
void compute_interpolated_excess(const ModelRecords& rec, const ModelInputs& in, int p);

// Adds g_j and the configurational part to the potentials of quadruplet phase p; the excess
// part is already there.
void add_quadruplet_configuration(const ModelRecords& rec, const ModelInputs& in, int p);

}  // namespace qv
