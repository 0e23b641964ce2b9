// Internal equilibrium of the listed phases at fixed amounts of the system components.
#pragma once

#include "platform/codes.hpp"
#include "properties/partial_properties.hpp"

namespace qv {

// What ended a relaxation.
enum class RelaxationEnd {
    converged,         // every change below the tolerance
    update_limit,      // 1000 updates
    empty_after_updates,
    stopped,           // a failed linear step, a repeated absent potential, a diverging change, or an empty list
};

// Moves the amounts of the listed phases (the minimiser's phase list and pure constituents;
// short of the assemblage the one phase left in that list) towards internal equilibrium by damped
// steps of the minimiser's potential system. e is the excess mode of the phase evaluations.
// The caller saves and restores amounts, fractions, the activity array and the stoichiometry rows.
// `settles_linearly`: an earlier relaxation of the same evaluation showed that its updates settle
// linearly, so that they are mixed from the start.
[[nodiscard]] RelaxationEnd relax_listed_phases(PropertyList property_list, EvalMode e, double tolerance,
                                                bool settles_linearly = false);

}  // namespace qv
