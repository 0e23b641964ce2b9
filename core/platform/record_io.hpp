// Record input of data-files: read statements (free-format text or one unformatted record) and
// the field parsers of fixed-format records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_units.hpp"

namespace qv {

// Longest text record a free-format read takes; a longer line is a read error rather than
// values lost without notice.
inline constexpr std::size_t kMaxFreeRecordLength = 1024;
// Largest unformatted record one read statement takes.
inline constexpr std::size_t kMaxUnformattedRecordBytes = 16384;

// One read statement of a data-file.
//
// Text (free-format): values are separated by blanks, commas, tabs or line ends. The statement
// starts on a new record with its first item and continues over as many records as its items
// need; the rest of the last record used is discarded, so the next statement starts on a new
// record. A statement that reads no item consumes no record.
//
// Binary: the statement reads exactly one unformatted record when it is constructed; integer
// items are 4-byte little-endian, real items 8-byte IEEE little-endian, text items `width` bytes.
// Reading past the end of the record is an error.
//
// The first failure sticks: later items return it without reading, and status() keeps it.
class ReadStatement {
public:
    ReadStatement(std::int32_t unit, bool binary);
    ReadStatement(const ReadStatement&) = delete;
    ReadStatement& operator=(const ReadStatement&) = delete;

    // An integer item; a real text such as "1.5" is an error.
    [[nodiscard]] IoResult integer(std::int32_t* value);
    // A real item; D and E exponents, a leading sign, and the exponent without letter ("1.0+05").
    [[nodiscard]] IoResult real(double* value);
    // The next item as text in `field`, blank-padded or cut to `width`. In text mode an item in
    // single or double quotes may hold blanks and commas; a doubled quote inside stands for one.
    [[nodiscard]] IoResult text(char* field, std::size_t width);

    [[nodiscard]] IoResult status() const { return status_; }

private:
    // Free-format: the next item of the statement as a view into the record buffer.
    IoResult next_item(std::string_view* item, bool* quoted);
    IoResult next_record();
    // Binary: the next `count` bytes of the record.
    const unsigned char* take_bytes(std::size_t count);
    IoResult fail(IoResult result);

    static constexpr std::size_t kBufferSize = kMaxUnformattedRecordBytes > kMaxFreeRecordLength + 1
                                                   ? kMaxUnformattedRecordBytes
                                                   : kMaxFreeRecordLength + 1;

    std::int32_t unit_;
    bool binary_;
    bool record_loaded_ = false;
    IoResult status_ = IoResult::ok;
    std::size_t length_ = 0;    // characters or bytes of the current record
    std::size_t position_ = 0;  // next character or byte to read
    char buffer_[kBufferSize];
};

// Fixed-format fields taken from a record (see read_record in file_units.hpp).

// I w input: blanks are ignored, an all-blank field reads 0, a leading sign is allowed.
[[nodiscard]] bool parse_integer_field(std::string_view field, std::int32_t* value);

// F w.d / G w.d input: blanks are ignored, an all-blank field reads 0; a field without a decimal
// point has an implied point `decimals` digits from the right of its digits; E or D exponents and
// the exponent without letter ("1.0+05") are accepted.
[[nodiscard]] bool parse_real_field(std::string_view field, int decimals, double* value);

}  // namespace qv
