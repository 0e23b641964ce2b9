// Choice of the one inactive phase whose addition to the converged assemblage gains most.
#pragma once

namespace qv {

// Tests every inactive phase against the current component potentials and leaves in
// IterationWork::phase_to_add the phase of largest normalised driving force (0 none), or sets
// IterationWork::cycle_detected when that addition would repeat a cycle. With no phase to add
// it clears AssemblageState::phase_change. The active assemblage is left unchanged.
void change_phase_assemblage();

}  // namespace qv
