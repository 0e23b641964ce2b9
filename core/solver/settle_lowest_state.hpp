// The test of a converged state against every mixture phase's whole composition space.
#pragma once

namespace qv {

// A converged minimisation has settled each mixture phase in the basin it started in; a phase
// whose Gibbs surface has two basins may hold a composition below the plane of the converged
// potentials elsewhere, which the local refresh from its last composition never sees. Each
// mixture phase that can be non-convex, present or absent, is searched from several starts
// (its end members, the uniform composition, the far side of its present composition). A
// composition found below the plane is seeded (into a free copy of the phase where the
// data-file lists one, else into the phase itself), the minimisation continued from there,
// and the state of lower Gibbs energy kept. A state that still holds such a composition is no
// equilibrium: the calculation code becomes kCalcNotObtained.
void settle_lowest_state();

}  // namespace qv
