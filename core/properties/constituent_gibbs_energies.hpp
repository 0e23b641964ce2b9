// Gibbs energies G/RT of the constituents of the phases on the evaluation list.
#pragma once

#include "models/model_status.hpp"

namespace qv {

// Fills EquilibriumResults::partial_gibbs_energy for the constituents of the evaluation list
// in SpeciesPropertyWork. list_mode is the evaluation mode of the partial properties;
// composition_mode 0 (standard state) or 2 (current composition), negated on the central
// evaluation. Amounts, fractions and the phases' model values are as before the call. The
// relaxed mode 3 needs the minimiser's potential system and is refused, as is a phase whose
// model this build lacks.
[[nodiscard]] ModelStatus compute_constituent_gibbs_energies(int list_mode, int composition_mode);

}  // namespace qv
