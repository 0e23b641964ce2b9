// Aqueous solutions: water as the first constituent, then ions and neutral solutes.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// For aqueous phase p at the fractions of `in`: the solutes' molalities (ExcessModelWork), the
// phase's molality factor, total molality and ionic strength, and, unless the model is a user
// model, its osmotic coefficient and the excess potentials on the mole-fraction basis: for a
// present solute ln M + ln gamma (molality basis, M = molality per mole fraction), for the
// solvent ln a(water) - ln x(water). The potentials are added to what the caller cleared.
// Reads the Debye-Hueckel parameter A (osmotic, natural logarithms) the caller left.
void compute_aqueous_model(const ModelRecords& rec, const ModelInputs& in, int p);

}  // namespace qv
