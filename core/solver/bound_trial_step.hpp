// Step bound and tracking rule for one constituent during a phase trial.
#pragma once

namespace qv {

// Lowers IterationWork::trial_step so that constituent j grows by at most the factor 1 + a and
// shrinks by at most b of its amount, and makes j the tracked constituent when its relative
// change (held in IterationWork::amount_change, positive when shrinking) is the largest so far.
void bound_trial_step(int j, double a, double b);

}  // namespace qv
