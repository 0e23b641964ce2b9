// Records of a written data-file, built field by field and written as lines.
//
// Most records are read back free-format, where only the order of the values counts: a value too
// wide for its field is then written in exponent form (a number the field cannot hold is never
// turned into asterisks), and a field that would touch the one before it gets a blank so that
// the two are not read as one. Fields the reader takes from fixed columns cannot widen: a value
// they cannot hold stops the write with WriteStatus::value_too_wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/datafile_writer.hpp"

namespace qv {

class RecordWriter {
public:
    RecordWriter(std::int32_t unit, bool check_only) : unit_(unit), check_only_(check_only) {}
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Fields of the record being built.
    void text(std::string_view value);
    void blanks(int n);
    void integer(int width, std::int64_t value);
    void fixed(int width, int decimals, double value);
    // A fixed field that falls back to exponent form also when its decimals would change the
    // value (exponents of power terms: 0.33 is not 1/3).
    void fixed_exact(int width, int decimals, double value);
    void general(int width, int digits, double value);
    // Fixed columns: the value must fit `width` as it stands.
    void column_integer(int width, std::int64_t value);
    void column_text(std::string_view value, int width);

    // Drops the blanks that end the record being built.
    void trim_trailing_blanks()
    {
        while (length_ > 0 && line_[length_ - 1] == ' ') --length_;
    }
    // Writes the record (also an empty one) and starts the next.
    void end_record();
    // Writes the record when it holds a field.
    void end_open_record()
    {
        if (length_ > 0) end_record();
    }
    bool has_fields() const { return length_ > 0; }

    // Lists of one layout, `per_record` values to a record; the last record ends after its last value.
    void integers(int width, const std::int32_t* values, int count, int per_record);
    void reals(int width, int digits, const double* values, int count, int per_record);

    bool stopped() const { return outcome_.status != WriteStatus::written; }
    WriteOutcome outcome() const { return outcome_; }

private:
    static constexpr std::size_t kCapacity = 512;

    void append(std::string_view field);
    // Appends a free-format field, separated from a field it would touch.
    void append_separated(std::string_view field);
    void exponent(double value);
    void refuse();

    std::int32_t unit_;
    bool check_only_;
    char line_[kCapacity];
    std::size_t length_ = 0;
    std::int32_t records_ = 0;
    WriteOutcome outcome_;
};

}  // namespace qv
