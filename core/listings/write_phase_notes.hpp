// Phase notes of the result table.
#pragma once

namespace qv {

// The notes on the phases that remove_out_of_range_phases removed, on `unit`.
void write_removed_phase_notes(int unit);

// The Curie (or Neel) temperature and the magnetic moment of mixture phase p, on `unit`.
void write_phase_magnetic_data(int p, int unit);

}  // namespace qv
