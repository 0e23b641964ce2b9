// Record input shared by the data-file readers: the mode of the read and its text records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_units.hpp"

namespace qv {

// Whether the read in progress takes unformatted records (DataFileFlags::ascii_flag false).
[[nodiscard]] bool binary_read();

// One text record of `width` characters: a line in an ASCII file, blank-padded or cut, or the
// first `width` bytes of one unformatted record.
[[nodiscard]] IoResult read_text_record(std::int32_t unit, char* field, std::size_t width);

}  // namespace qv
