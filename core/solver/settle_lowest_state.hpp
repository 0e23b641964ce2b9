// The test of a converged state against every mixture phase's whole composition space.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// A converged minimisation has settled each mixture phase in the basin it started in; a phase
// whose Gibbs surface has two basins may hold a composition below the plane of the converged
// potentials elsewhere, which the local refresh from its last composition never sees. Each
// mixture phase that can be non-convex, present or absent, is searched from several starts
// (its end members, the uniform composition, the far side of its present composition). A
// composition found below the plane is seeded (into a free copy of the phase where the
// data-file lists one, else into the phase itself), the minimisation continued from there,
// and the state of lower Gibbs energy kept. A phase listed once holds one composition: where its
// seeds lead to no lower state it stays as it is (two compositions of it would lie lower, which
// only a listed copy holds). A state that still holds such a composition where a free copy is
// listed, or after the last round, is no equilibrium: the calculation code becomes
// kCalcNotObtained. The mixture phases marked in
// `left_out` are neither searched nor seeded: a target or a map step that measures their
// activities holds them out of the assemblage by design. `continued`: the minimisation continued
// from the state of the calculation before.
void settle_lowest_state(const OneBased<bool, kMaxPhases>& left_out, bool continued);

}  // namespace qv
