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

// The second derivative along x2 of the phase's molar Gibbs energy / RT at the amounts n1, n2 of
// its first two constituents; 0 where the defect iteration fails or the phase does not extend
// there. Near the reference composition it is about c e / (2 sqrt K), far above ideal mixing's
// 1 / (x1 x2). Reads the kept defect fractions as start values and writes nothing.
[[nodiscard]] double bdef_composition_curvature(const ModelRecords& rec, int p, double n1, double n2);

// Puts the kept defect fractions of every " BDEF " phase back to their start values, so that a
// fresh calculation iterates from where the first one after the read did.
void reset_bdef_start_fractions(const ModelRecords& rec);

}  // namespace qv
