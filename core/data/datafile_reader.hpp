// Reader of a complete thermodynamic data-file, ASCII or binary, into the system records.
#pragma once

#include <cstdint>

namespace qv {

enum class ReadOutcome {
    read,
    read_amounts_in_mol,  // read, but the mass amount unit fell back to mol
    title_unreadable,
    failed,               // ReadFailureContext tells where
};

// Reads the data-file on `unit`, ASCII or binary, into the loaded system, which it first puts
// back to its state at load so that nothing of a file read before (sublattice codes,
// designations, parameters of phases the new file does not have, usage counts) becomes part of
// the next one.
[[nodiscard]] ReadOutcome read_datafile(std::int32_t unit, bool ascii);

}  // namespace qv
