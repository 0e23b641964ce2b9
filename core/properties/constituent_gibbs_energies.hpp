// Gibbs energies G/RT of the constituents of the phases on the evaluation list.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"
#include "platform/codes.hpp"

namespace qv {

struct ModelRecords;

// The excess mode of the phase evaluations for a composition mode (either sign) under a list
// mode: none for the standard state; for the relaxed composition in the assemblage mode the
// iteration mode, else every term but the magnetic one.
[[nodiscard]] EvalMode listed_excess_mode(int list_mode, int composition_mode);

// Mode of the solution model for a phase at a composition under excess mode e: all of its terms,
// the magnetic one included, which the model adds from mode 3 on; mode 2 alone would leave it out.
[[nodiscard]] inline EvalMode listed_solution_mode(EvalMode e) { return e == kEvalNoMagnetic ? kEvalIteration : e; }

// Standard-state G/RT of the constituents of every entry of the evaluation list in
// SpeciesPropertyWork at T and P of `in` (in.rt becomes R T), an ordered phase's disordered
// partner included, into in.standard_potential. Then the first entry takes its final values
// where excess mode e leaves no solution terms: its standard values (e 0, or a pure phase), or
// 0 for a phase that is not stable (e 1 or 3). Returns true, with *status ok, when the solution
// terms of the first entry's phase are still due; false when the call is done or *status failed.
[[nodiscard]] bool evaluate_listed_standard_energies(const ModelRecords& rec, ModelInputs& in, EvalMode e, ModelStatus* status);

// Fills in.potential for the constituents of the evaluation list at T and P of `in` (in.rt
// becomes R T). list_mode is the evaluation mode of the partial properties; composition_mode 0
// (standard state) or 2 (current composition), negated on the central evaluation. Amounts,
// fractions and the phase's magnetic values in `in` are as before the call. A phase whose model
// this build lacks is refused. The relaxed mode 3 runs the minimiser and is the solver's
// (compute_relaxed_gibbs_energies).
[[nodiscard]] ModelStatus compute_constituent_gibbs_energies(const ModelRecords& rec, ModelInputs& in, int list_mode,
                                                             int composition_mode);

}  // namespace qv
