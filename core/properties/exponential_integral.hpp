// The exponential integral E1 and its derivative, for the exponential-integral volume model.
#pragma once

namespace qv {

struct ModelRecords;

// Leaves E1(x) and dE1/dx in SpeciesPropertyWork; x must be above 0.
void compute_exponential_integral(const ModelRecords& rec, double x);

}  // namespace qv
