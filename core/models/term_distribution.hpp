// Turns a phase quantity and its derivatives into the partial quantities of the constituents.
#pragma once

#include "models/model_inputs.hpp"

namespace qv {

struct ModelRecords;

// What add_term_to_partials distributes.
enum class PartialTerm {
    reference_surface,  // the end-member surface of the standard Gibbs energies
    end_member_sum,     // an end-member sum the caller left in the work record
    derivatives,        // fraction or site-fraction derivatives
    magnetic,           // the magnetic term
};

// Writes the potentials of the phase's constituents.
void add_term_to_partials(const ModelRecords& rec, const ModelInputs& in, int phase, PartialTerm term);

}  // namespace qv
