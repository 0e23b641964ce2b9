// The next trial assemblage of one, two or three candidate phases.
#pragma once

namespace qv {

// Advances IterationWork::trial_number to the next acceptable combination of candidate phases,
// writes its signature for the current outer iteration, builds the assemblage lists and gives
// its phases start amounts; AssemblageState::assemblage_size 0 means no combination is left.
void choose_trial_assemblage();

}  // namespace qv
