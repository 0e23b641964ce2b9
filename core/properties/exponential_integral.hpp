// The exponential integral E1 and its derivative, for the exponential-integral volume model.
#pragma once

namespace qv {

// Leaves E1(x) and dE1/dx in SpeciesPropertyWork; x must be above 0.
void compute_exponential_integral(double x);

}  // namespace qv
