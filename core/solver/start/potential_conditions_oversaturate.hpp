// Whether the potential and activity conditions alone put a phase above activity 1.
#pragma once

namespace qv {

// True when a pure condensed phase, or an end member of an ideal, polynomial or sublattice
// mixture phase, that may take part is held above activity 1 by the potential rows alone: it is
// made of conditioned species only, so that no assemblage and no amount moves its potential, and
// its phase can neither form (it would take up the open components without end) nor stay absent.
// No equilibrium exists.
// False whenever that cannot be shown: a given volume (the pressure moves the gas potentials),
// rows not in the form of their conditioned species, or a constituent that a free row enters.
[[nodiscard]] bool potential_conditions_oversaturate();

}  // namespace qv
