// Order/disorder phases: a disordered partner at the averaged site fractions plus the ordering part.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// Modes of compute_order_disorder_contribution.
inline constexpr int kOrderAverageSites = 1;   // averages the site fractions of ordered phase p
inline constexpr int kOrderSetAverage = 2;     // sets t's fractions to the averaged composition
inline constexpr int kOrderEvaluateAverage = 3;  // also evaluates t there, as in an iteration

// Modes kOrderSetAverage and kOrderEvaluateAverage work on phase t, the partner or p itself
// (partner: the component potentials; p: the ordering correction of its potentials).
void compute_order_disorder_contribution(const ModelRecords& rec, const ModelInputs& in, int mode, int p, int t);

// Sets SharedAnswer::flag true when the partner's composition agrees with
// the one implied by the ordered phase's averaged site fractions within the tolerance. The
// fractions of `in` are as before the call.
void compare_ordered_disordered(const ModelRecords& rec, const ModelInputs& in, int a, int b, double tolerance);

}  // namespace qv
