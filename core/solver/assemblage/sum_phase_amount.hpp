// Amount, mole fractions and constituent potentials of one mixture phase after its amounts changed.
#pragma once

namespace qv {

// Sums the constituent amounts of mixture phase p into its phase amount, forms its mole
// fractions and evaluates it (mode 4). For the gas phase of a given-volume calculation the
// pressure follows the gas amount, and a pressure that comes out non-positive flags a cycle.
void sum_phase_amount(int p);

}  // namespace qv
