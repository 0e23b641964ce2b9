// Interaction-coefficient model of dilute solutions (" WAGN"): the excess Gibbs energy is a sum
// of monomials in the mole fractions, one per parameter, of the parameter's order.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// Adds the partial excess Gibbs energies / RT of every constituent of phase p to the potentials
// of `in`.
void compute_wagner_model(const ModelRecords& rec, const ModelInputs& in, int p);

}  // namespace qv
