// Driving forces of inactive mixture phases in the field of the component potentials.
#pragma once

namespace qv {

// For the phases at positions first..last of AssemblageState::phase_list, finds the composition
// of largest stability by a damped fixed-point iteration in the field of component rows
// 1..rows, and leaves the phase activity (sum of the unnormalised trial amounts) and the
// driving force (its logarithm when above 1). Mode DrivingForces::skip_shadowed_copies finishes a copy at
// once when an earlier copy of its phase already shows a positive driving force.
enum class DrivingForces {
    skip_shadowed_copies,
    each_phase,  // every phase to its own end
};
void compute_phase_driving_forces(int first, int last, DrivingForces mode, int rows);

}  // namespace qv
