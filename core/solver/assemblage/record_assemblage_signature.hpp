// Recording of a proposed phase addition, refused when it would repeat a cycle of assemblages.
#pragma once

namespace qv {

// Records phase and gain in IterationWork::phase_to_add and best_gain, unless the same addition
// from the same assemblage has already been made twice; then IterationWork::cycle_detected := 1.
void record_assemblage_signature(int phase, double gain);

}  // namespace qv
