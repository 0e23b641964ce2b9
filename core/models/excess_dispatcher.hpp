// Chooses and runs the excess model of a mixture phase by its solution model name.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"
#include "platform/codes.hpp"

namespace qv {

struct ModelRecords;

// Whether the excess family of the phase is built here.
[[nodiscard]] bool excess_model_built(const ModelRecords& rec, int phase);

// Leaves each constituent's partial excess Gibbs energy / RT, at the fractions, T and P of `in`,
// in its potentials; magnetic term when the sixth model character is
// "M" and mode > 2, then the composition-range terms of a phase whose constituent records carry
// them. A phase whose model family is missing is refused and nothing is written.
[[nodiscard]] ModelStatus compute_excess_gibbs_energy(const ModelRecords& rec, const ModelInputs& in, int phase, EvalMode mode);

}  // namespace qv
