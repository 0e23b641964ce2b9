// Turns a phase quantity and its derivatives into the partial quantities of the constituents.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

// Modes 0-4: builds the end-member reference surface from the standard Gibbs energies and
// distributes it; 5: distributes an end-member sum the caller left in the work record;
// 6: converts fraction or site-fraction derivatives; 7: distributes the magnetic term.
// Writes the potentials of the phase's constituents.
void add_term_to_partials(const ModelInputs& in, int phase, int mode);

}  // namespace qv
