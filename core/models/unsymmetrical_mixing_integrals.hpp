// The J0 and J1 integrals of the unsymmetrical-mixing terms of electrolyte solutions.
#pragma once

namespace qv {

struct MixingIntegrals {
    double j0 = 0.0;
    double j1 = 0.0;  // dJ0/dx
};

// J0(x) and its derivative from the two Chebyshev sets (x <= 1 and x > 1); both 0 when x is not
// positive, where the integral vanishes.
[[nodiscard]] MixingIntegrals compute_mixing_integrals(double x);

}  // namespace qv
