// Gibbs energies G/RT of the constituents of the phases on the evaluation list.
#pragma once

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"
#include "platform/codes.hpp"
#include "properties/partial_properties.hpp"

namespace qv {

struct ModelRecords;

// The excess mode of the phase evaluations for a composition mode under a property list: none
// for the standard state; for the relaxed composition of the assemblage the iteration mode, else
// every term but the magnetic one.
[[nodiscard]] EvalMode listed_excess_mode(PropertyList list, CompositionMode composition);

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
// becomes R T). list is the property list of the partial properties; composition the standard
// state, the current composition or a caller's one. Amounts, fractions and the phase's magnetic
// values in `in` are as before the call. A phase whose model this build lacks is refused. The relaxed composition
// runs the minimiser and is the solver's (compute_relaxed_gibbs_energies).
[[nodiscard]] ModelStatus compute_constituent_gibbs_energies(const ModelRecords& rec, ModelInputs& in, PropertyList list,
                                                             CompositionMode composition);

}  // namespace qv
