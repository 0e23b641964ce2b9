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

// Whether the liquid-water volume inside that slope has a liquid at p bar and t K. Above some
// 597 K below the saturation pressure the square root of its subregion formula turns negative
// (and past some 704 K its y does, at any pressure): the volume taken of its absolute value, the
// dielectric constant heads for its pole (0 near 630 K) and the slope passes b = 1.2 of the
// Pitzer term, where a solution far beyond any molality the model describes lies below every
// state the other phases offer.
[[nodiscard]] bool dielectric_slope_has_liquid(double p, double t);

}  // namespace qv
