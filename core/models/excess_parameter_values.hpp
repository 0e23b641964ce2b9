// Interaction parameters and model-adapted standard Gibbs energies at the current state.
#pragma once

#include "models/model_inputs.hpp"
#include "platform/codes.hpp"

namespace qv {

struct ModelRecords;

// Values / RT of the phase's interaction parameters at T, P and RT of `in`, and the standard
// Gibbs energies (in.standard_potential) of its constituents in the form its solution model
// expects, in an excess mode (codes.hpp): only kEvalIteration (pair energies of " QUAS " phases)
// differs from the others.
void evaluate_excess_parameters(const ModelRecords& rec, const ModelInputs& in, int phase, EvalMode mode);

// Debye-Hueckel slope of water (natural-logarithm scale) at p bar and t K.
[[nodiscard]] double compute_water_dielectric_constant(double p, double t);

}  // namespace qv
