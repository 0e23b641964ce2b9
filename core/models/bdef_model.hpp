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

// The ends x0 -+ 1 / |c| of the phase's range in x2; it does not reach them.
struct BdefRange {
    double low = 0.0;
    double high = 1.0;
};
[[nodiscard]] BdefRange bdef_composition_range(const ModelRecords& rec, int p);

// The distance 1 - |d| of the phase at x2 from the nearer end of its range: the one carried for
// it where x2 agrees with that to rounding, else formed from x2.
[[nodiscard]] double bdef_edge_distance(const ModelRecords& rec, int p, double x2);

// Carries `distance` (0 none) as the phase's distance from the end of its range for the
// evaluations at the x2 it agrees with: next to an end x2 resolves it to some 2e-16 only, and the
// potentials go with its logarithm.
void carry_bdef_edge_distance(const ModelRecords& rec, int p, double distance);

// Puts the kept defect fractions of every " BDEF " phase back to their start values, so that a
// fresh calculation iterates from where the first one after the read did, and carries no
// distance from an end of its range.
void reset_bdef_start_fractions(const ModelRecords& rec);

}  // namespace qv
