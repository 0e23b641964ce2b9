// Standard-state Gibbs energies G/RT of constituents at the current temperature and pressure.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"
#include "platform/codes.hpp"

namespace qv {

struct ModelRecords;

// Evaluates constituents first..last (across all phases), at T and P of `in`, into
// in.standard_potential, and sets in.rt to R T. An excess_mode (codes.hpp) other than kExcessNone
// also refreshes the excess parameters of the mixture phases touched; an aqueous phase takes its
// energies from the water model, a real-fluid phase has its fluids evaluated (fluid_eos.hpp).
[[nodiscard]] ModelStatus compute_standard_gibbs_energies(const ModelRecords& rec, ModelInputs& in, EvalMode excess_mode, int first,
                                                          int last);

}  // namespace qv
