// Term loop of the site-constrained quasichemical liquid (" QUSL").
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// Leaves the partial excess values of phase p's model constituents in the potentials of `in`,
// parameter by parameter.
void run_site_pair_loop(const ModelRecords& rec, const ModelInputs& in, int p);

}  // namespace qv
