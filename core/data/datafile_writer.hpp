// Writer of the loaded system as an ASCII data-file that read_datafile reads back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// The unit through which the core writes data-files.
inline constexpr std::int32_t kDatafileWriteUnit = 11;

enum class WriteStatus {
    written,
    value_too_wide,  // a fixed-column field (or any field for a value that is not finite) cannot hold it
    write_failed,    // the unit refused a record
};

struct WriteOutcome {
    WriteStatus status = WriteStatus::written;
    std::int32_t record = 0;  // the record (line) at which the write stopped
};

// Writes the whole system on `unit`, which must be open for writing. With `check_only` nothing
// is written: the records are only formed, so that a value that cannot be written is found
// before a file is touched.
[[nodiscard]] WriteOutcome write_ascii_datafile(std::int32_t unit, bool check_only);

// The run-time record format of the data line of constituent j, left-justified in `text` of
// `length` characters and blank-padded: 7 blanks after the range count, or the charge there.
void build_stoichiometry_format(char* text, std::size_t length, int j, bool with_charge);

// Decimals of the stoichiometry field (width 10) that holds v.
[[nodiscard]] int stoichiometry_decimals(double v);

}  // namespace qv
