// The quadruplet liquids (" SUBG", " SUBQ"): a two-sublattice liquid described by its pairs
// (the unary quadruplets A2/X2, which the data-file lists) and the binary and reciprocal
// quadruplets built from them. The constituents of the minimiser are all quadruplets; the model
// works with their mole fractions x, the pair fractions Q(k) = 1/4 sum_j x_j (positions of j
// holding pair k), the coordination-equivalent fractions P and the site fractions y.
#pragma once

#include <cstdint>

#include "models/model_inputs.hpp"
#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct ModelRecords;

// Per-evaluation values of the quadruplet phases; rewritten at every evaluation of a phase.
struct QuadrupletModelWork {
    // The parameter slot that collects the constant terms of each quadruplet, 0 when none.
    OneBased<std::int32_t, kMaxConstituents> merged_parameter;
    // Per pair, its end-member correction 4 (a + b T + c T ln T) / (RT zeta).
    OneBased<double, kMaxConstituents> extra_gibbs;
    OneBased<double, kMaxConstituents> pair_sum;  // Q(k) of the pairs
    // Third-species grouping of the current parameter: the constituent each pair is grouped
    // with (0 none), whether it is counted at all, and the group sums.
    OneBased<std::int32_t, kMaxConstituents> assignment;
    OneBased<std::int32_t, kMaxConstituents> grouped;
    OneBased<double, kMaxConstituents> group_sum;
    // Constituents counted into the role sums of the current parameter.
    OneBased<std::int32_t, kMaxConstituents> recorded;
    std::int32_t recorded_count = 0;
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
