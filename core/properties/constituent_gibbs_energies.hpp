// Gibbs energies G/RT of the constituents of the phases on the evaluation list.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"

namespace qv {

// Fills in.potential for the constituents of the evaluation list in SpeciesPropertyWork, at T and
// P of `in` (in.rt becomes R T). Composition mode 3 relaxes the listed phases with the minimiser,
// which works on its own records: `in` names their arrays, and the caller leaves RT = R T there. list_mode is the evaluation mode of the partial properties;
// composition_mode 0 (standard state), 2 (current composition) or 3 (after the listed phases
// were brought to internal equilibrium at fixed component amounts), negated on the central
// evaluation. Amounts, fractions, the phases' model values and the minimiser's assemblage are
// as before the call. A phase whose model this build lacks is refused.
[[nodiscard]] ModelStatus compute_constituent_gibbs_energies(ModelInputs& in, int list_mode, int composition_mode);

}  // namespace qv
