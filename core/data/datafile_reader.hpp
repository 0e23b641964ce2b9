// Reader of a complete thermodynamic data-file, ASCII or binary, into the system records.
#pragma once

#include <cstdint>

namespace qv {

// Reads the data-file on `unit` in the mode of InterfaceState::reader_mode (0 ASCII, 1 binary).
// Leaves the state word as the caller set it on success, -1 when the title cannot be read and
// -2 for any later failure, with ReadFailureContext telling where.
// Starts from reset_system_data.
void read_datafile(std::int32_t unit);

// Gives every record of the loaded system its state at load.
void reset_system_data();

}  // namespace qv
