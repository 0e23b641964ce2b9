// The activity an absent miscibility-gap copy is reported with.
#pragma once

namespace qv {

// An absent copy's driving-force iteration may stop on a stationary point of its distance from
// the plane of the row potentials that is no minimum: at the binodal of a symmetric gap the
// plane is level, and the iteration from the centre stays at the centre, the distance's maximum.
// The present entries of its copy list hold compositions the copy can take as well; where its own
// model puts one of them closer to the plane, the copy takes that composition and its activity
// exp(-distance), at most 1. Needs the row potentials of a converged state.
void take_nearest_copy_compositions();

}  // namespace qv
