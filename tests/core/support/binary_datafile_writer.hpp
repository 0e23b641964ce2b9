// Test-only writer of binary data-files: unformatted records, each framed by its 4-byte
// little-endian length before and after; integers 4-byte and reals 8-byte little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv::testing {

class BinaryDataFileWriter {
public:
    // Items of the record being built.
    BinaryDataFileWriter& text(std::string_view value, std::size_t width);
    BinaryDataFileWriter& integer(std::int32_t value);
    BinaryDataFileWriter& real(double value);
    // Closes the record being built (an empty one is written as a record of length 0).
    void end_record();

    // Whole records of one kind of item.
    void integers(std::initializer_list<std::int32_t> values);
    void reals(std::initializer_list<double> values);
    void text_record(std::string_view value, std::size_t width);

    // Writes the records to `path`; the last `drop_bytes` bytes are left out (truncated files).
    [[nodiscard]] bool save(const std::string& path, std::size_t drop_bytes = 0) const;

private:
    std::vector<unsigned char> current_;
    std::vector<std::vector<unsigned char>> records_;
};

}  // namespace qv::testing
