// Reader of a complete thermodynamic data-file, ASCII or binary, into the system records.
#pragma once

#include <cstdint>

namespace qv {

enum class ReadOutcome {
    read,
    title_unreadable,
    failed,               // ReadFailureContext tells where
};

// Reads the data-file on `unit`, ASCII or binary, into the loaded system, which it first puts
// back to its state at load so that nothing of a file read before (sublattice codes,
// designations, parameters of phases the new file does not have, usage counts) becomes part of
// the next one. What a new system needs beyond the loaded data (the component slots' potentials,
// the reference values at 298.15 K, the unit labels and amount factors) the caller sets after a
// successful read.
[[nodiscard]] ReadOutcome read_datafile(std::int32_t unit, bool ascii);

}  // namespace qv
