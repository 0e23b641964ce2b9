// Second-virial terms of the gas phase: from the stored virial table of a " IDV" gas, or from
// the user real-gas hook.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// Adds ln phi_i = 2 sum_j x_j g_ij - B to the potentials of the gas constituents 1..NG (phase 1),
// B = sum_i sum_j x_i x_j g_ij, and leaves B in ExcessModelWork::gas_mixture_term. The terms
// g_ij = B_ij P/(RT) are those the standard-state evaluation stored for a " IDV" gas; for any
// other name they come from USERGG, once per constituent and then once per pair i < j, called
// with in.pressure. Expects the potentials of the gas constituents at 0.
void compute_gas_phase_terms(const ModelRecords& rec, const ModelInputs& in);

}  // namespace qv
