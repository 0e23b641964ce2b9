// Quasichemical pair models " QUAS " and " QSOL ".
#pragma once

#include "models/model_inputs.hpp"
#include "platform/codes.hpp"

namespace qv {

struct ModelRecords;

// Potentials / RT of the constituents of " QUAS " or " QSOL " phase p, configurational part
// included, into in.potential (which the dispatcher cleared). Below the iteration mode a " QUAS "
// phase is given by its end members and its pairs are solved here; from the iteration mode on
// its pair constituents carry fractions of their own and take potentials of their own. A
// " QSOL " phase may rewrite the fractions (and, in the final mode, the amounts) of its solutes
// and complexes.
void compute_quasichemical_model(const ModelRecords& rec, const ModelInputs& in, int phase, EvalMode mode);

}  // namespace qv
