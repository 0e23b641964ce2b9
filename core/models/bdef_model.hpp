// Defect model of a two-component compound around its reference composition (" BDEF "): two
// defect kinds under a mass-action law, and an intrinsic disorder.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// Adds the partial excess Gibbs energies / RT of the phase's two constituents to the potentials
// of `in` and keeps the phase's defect fractions as the next evaluation's start values.
void compute_bdef_model(const ModelRecords& rec, const ModelInputs& in, int p);

// The fraction y in (0, 1) with y (y + t) = K (1 - y)(1 - y - t), iterated from `start`; 0 when
// the iteration fails (it leaves (0, 1) for good or does not settle within its step bound).
[[nodiscard]] double solve_bdef_defect_fraction(double t, double k, double start);

// Puts the kept defect fractions of every " BDEF " phase back to their start values, so that a
// fresh calculation iterates from where the first one after the read did.
void reset_bdef_start_fractions(const ModelRecords& rec);

}  // namespace qv
