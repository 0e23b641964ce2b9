// Internal equilibrium of the listed phases at fixed amounts of the system components.
#pragma once

#include "models/model_records.hpp"
#include "platform/codes.hpp"
#include "properties/partial_properties.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {

// What ended a relaxation.
enum class RelaxationEnd {
    converged,     // every change below the tolerance
    update_limit,  // 1000 updates
    empty_after_updates,
    stopped,  // a failed linear step, a repeated absent potential, a diverging change, or an empty list
};

// The records a relaxation varies: the caller's copy of the minimiser's results and assemblage,
// and the model records its evaluations write (their site fractions the copy's own); and the
// point of the property stencil it relaxes at.
struct RelaxedState {
    EquilibriumResults& results;
    AssemblageState& assemblage;
    const ModelRecords& rec;
    double temperature = 0.0;  // K
    double pressure = 0.0;     // bar
    double rt = 0.0;           // R T, J/mol
};

// Moves the amounts of the listed phases (the phase list and pure constituents of st; short of
// the assemblage the one phase left in that list) towards internal equilibrium by damped steps
// of the minimiser's potential system, on st's amounts, fractions and stoichiometry rows. e is
// the excess mode of the phase evaluations. `settles_linearly`: an earlier relaxation of the
// same evaluation showed that its updates settle linearly, so that they are mixed from the start.
[[nodiscard]] RelaxationEnd relax_listed_phases(const RelaxedState& st, PropertyList property_list, EvalMode e, double tolerance,
                                                bool settles_linearly = false);

// The solution models of st's listed phases on st's records at st's point under mode e.
void evaluate_listed_phases(const RelaxedState& st, EvalMode e);

}  // namespace qv
