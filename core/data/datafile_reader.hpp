// Reader of a complete thermodynamic data-file, ASCII or binary, into the system records.
#pragma once

#include <cstdint>

namespace qv {

// Reads the data-file on `unit` in the mode of InterfaceState::reader_mode (0 ASCII, 1 binary).
// Leaves the state word as the caller set it on success, -1 when the title cannot be read and
// -2 for any later failure, with ReadFailureContext telling where.
void read_datafile(std::int32_t unit);

// Puts every record that reading a data-file fills back to its state at load, so that nothing
// of a file read before (sublattice codes, designations, parameters of phases the new file does
// not have, usage counts) becomes part of the next one. read_datafile starts with it.
void reset_datafile_records();

}  // namespace qv
