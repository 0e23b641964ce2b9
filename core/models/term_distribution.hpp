// Turns a phase quantity and its derivatives into the partial quantities of the constituents.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// Modes of add_term_to_partials above the evaluation modes.
inline constexpr int kDistributeEndMemberSum = 5;  // an end-member sum the caller left in the work record
inline constexpr int kDistributeDerivatives = 6;   // fraction or site-fraction derivatives
inline constexpr int kDistributeMagnetic = 7;      // the magnetic term

// An evaluation mode (up to kEvalFinal) builds the end-member reference surface from the
// standard Gibbs energies and distributes it; the kDistribute... modes distribute what they name.
// Writes the potentials of the phase's constituents.
void add_term_to_partials(const ModelRecords& rec, const ModelInputs& in, int phase, int mode);

}  // namespace qv
