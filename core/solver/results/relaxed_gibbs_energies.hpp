// Gibbs energies G/RT of the listed constituents after their phases were relaxed.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"

namespace qv {

// Composition mode 3 (either sign) of the constituent Gibbs energies: the standard-state values
// of the evaluation list, then the listed phases brought to internal equilibrium at fixed amounts
// of the system components by the minimiser's steps, of which only the constituent Gibbs energies
// in in.potential remain. `in` names the arrays of the equilibrium results and the minimiser's
// rows, which the relaxation works on, and the caller leaves RT = R T in the calculation's record.
// Amounts, fractions, activities, the phases' model values and the minimiser's assemblage are as
// before the call. A phase whose model this build lacks is refused.
[[nodiscard]] ModelStatus compute_relaxed_gibbs_energies(ModelInputs& in, int list_mode, int composition_mode);

}  // namespace qv
