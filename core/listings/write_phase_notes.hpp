// Phase notes of the result table.
#pragma once

namespace qv {

// Mode 0 is remove_out_of_range_phases (unit unused). Mode 1 writes the notes on the phases it
// removed on `unit`; 2 and above the magnetic data of that phase.
void write_phase_notes(int mode, int unit);

}  // namespace qv
