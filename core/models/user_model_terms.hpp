// Excess terms of the user models, computed by the hooks USERGP and USERGX.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

inline constexpr int kHookModelWidth = 5;  // the model name after its leading blank

// The five characters after the leading blank of phase p's model name, blank-padded.
void hook_model_text(const ModelRecords& rec, int p, char* text);

// Aqueous user models (" US" names with Z as fifth character): the aqueous model's molalities,
// then one USERGP call for the phase and one per excess parameter. A solute's potential is
// ln M + LNG + z^2 F summed over the calls, the osmotic coefficient 1 + the sum of OSM, and the
// solvent's potential follows from the osmotic coefficient as in every aqueous model.
void run_user_aqueous_terms(const ModelRecords& rec, const ModelInputs& in, int p);

// " USP" phases: one USERGP call per excess parameter, each adding its LNG to the potentials.
void run_user_parameter_terms(const ModelRecords& rec, const ModelInputs& in, int p);

// Names with X as fourth character: one USERGX call per excess parameter; the sums of S and of
// D become the potentials S + D(m) - sum_k x_k D(k).
void run_user_integral_terms(const ModelRecords& rec, const ModelInputs& in, int p);

}  // namespace qv
