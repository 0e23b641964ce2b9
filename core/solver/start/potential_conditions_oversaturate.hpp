// Whether the potential and activity conditions alone put a phase above activity 1.
#pragma once

namespace qv {

// True when an end member of an ideal, polynomial or sublattice mixture phase that is a candidate
// of the assemblage is held above activity 1 by the potential rows alone (or, in an ideal phase,
// such end members together): made of conditioned species only, no assemblage and no amount moves
// its potential, and its phase can neither form (it would take up the open components without
// end) nor stay absent. No equilibrium exists.
// False whenever that cannot be shown: a given volume (the pressure moves the gas potentials),
// rows not in the form of their conditioned species, or a constituent that a free row enters.
[[nodiscard]] bool potential_conditions_oversaturate();

}  // namespace qv
