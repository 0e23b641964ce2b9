// Order/disorder phases: a disordered partner at the averaged site fractions plus the ordering part.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// Steps of compute_order_disorder_contribution.
enum class OrderStep {
    average_sites,     // averages the site fractions of ordered phase p
    set_average,       // sets t's fractions to the averaged composition
    evaluate_average,  // also evaluates t there, as in an iteration
};
inline constexpr OrderStep kOrderAverageSites = OrderStep::average_sites;
inline constexpr OrderStep kOrderSetAverage = OrderStep::set_average;
inline constexpr OrderStep kOrderEvaluateAverage = OrderStep::evaluate_average;

// Modes kOrderSetAverage and kOrderEvaluateAverage work on phase t, the partner or p itself
// (partner: the component potentials; p: the ordering correction of its potentials).
void compute_order_disorder_contribution(const ModelRecords& rec, const ModelInputs& in, OrderStep mode, int p, int t);

// Sets SharedAnswer::flag true when the partner's composition agrees with
// the one implied by the ordered phase's averaged site fractions within the tolerance. The
// fractions of `in` are as before the call.
void compare_ordered_disordered(const ModelRecords& rec, const ModelInputs& in, int a, int b, double tolerance);

}  // namespace qv
