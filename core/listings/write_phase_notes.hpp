// Phase notes of the result table.
#pragma once

namespace qv {

// Modes of write_phase_notes; a mode from kNotesFirstPhase up is a phase, whose magnetic data
// it writes.
inline constexpr int kNotesRemovePhases = 0;  // remove_out_of_range_phases (unit unused)
inline constexpr int kNotesWriteRemoved = 1;  // the notes on the phases it removed
inline constexpr int kNotesFirstPhase = 2;

// Removes the phases out of range or writes notes on `unit`, as the mode above says.
void write_phase_notes(int mode, int unit);

}  // namespace qv
