// Fields and records of a written data-file.
#include "data/datafile_record_writer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/file_units.hpp"
#include "platform/number_edit.hpp"
#include "platform/record_io.hpp"

namespace qv {
namespace {

// Builds one record at a time in a fixed line buffer and hands it to the unit when the record
// ends. Each number is edited into a local buffer first, and append is the one place that copies a
// field into the line. The first refusal or failed write fixes the outcome; after it append,
// refuse and end_record do nothing, so a caller can go on through its fields and test stopped()
// only to end long loops.
constexpr int kEditBuffer = 40;
// Significant digits of the exponent form a widened field falls back to: enough that reading
// the text back and writing it again gives the same text.
constexpr int kFallbackDecimals = 14;

// An edit that does not fit its width fills the field with asterisks, so the first character is
// enough to tell.
bool fits(const char* text, int width) { return width > 0 && text[0] != '*'; }

std::string_view without_leading_blanks(const char* text, int width)
{
    int i = 0;
    while (i < width && text[i] == ' ') ++i;
    return {text + i, static_cast<std::size_t>(width - i)};
}

}  // namespace

void RecordWriter::refuse()
{
    if (stopped()) return;
    outcome_.status = WriteStatus::value_too_wide;
    // The record being built is not yet counted in records_, hence the 1: a refusal after 7 ended
    // records reports record 8.
    outcome_.record = records_ + 1;
}

void RecordWriter::append(std::string_view field)
{
    if (stopped()) return;
    // length_ never exceeds kCapacity, so the subtraction cannot wrap. A field that does not fit
    // is refused whole.
    if (field.size() > kCapacity - length_) return refuse();
    std::copy(field.begin(), field.end(), line_ + length_);
    length_ += field.size();
}

void RecordWriter::append_separated(std::string_view field)
{
    // 12 followed by the full field 3456 becomes "12 3456" and not 123456.
    if (length_ > 0 && line_[length_ - 1] != ' ' && !field.empty() && field.front() != ' ') append(" ");
    append(field);
}

void RecordWriter::exponent(double value)
{
    if (!std::isfinite(value)) return refuse();
    char text[kEditBuffer];
    edit_exponent(text, kEditBuffer, kFallbackDecimals, value);
    append(" ");
    append(without_leading_blanks(text, kEditBuffer));
}

void RecordWriter::text(std::string_view value) { append(value); }

void RecordWriter::blanks(int n)
{
    for (int i = 0; i < n; ++i) append(" ");
}

void RecordWriter::integer(int width, std::int64_t value)
{
    char text[kEditBuffer];
    const int w = std::min(width, kEditBuffer);
    edit_integer(text, w, value);
    if (fits(text, w)) return append_separated({text, static_cast<std::size_t>(w)});
    edit_integer(text, kEditBuffer, value);
    append(" ");
    append(without_leading_blanks(text, kEditBuffer));
}

void RecordWriter::fixed(int width, int decimals, double value)
{
    if (!std::isfinite(value)) return refuse();
    char text[kEditBuffer];
    const int w = std::min(width, kEditBuffer);
    edit_fixed(text, w, decimals, value);
    if (fits(text, w)) return append_separated({text, static_cast<std::size_t>(w)});
    exponent(value);
}

void RecordWriter::fixed_exact(int width, int decimals, double value)
{
    if (!std::isfinite(value)) return refuse();
    char text[kEditBuffer];
    const int w = std::min(width, kEditBuffer);
    edit_fixed(text, w, decimals, value);
    double back = 0.0;
    // Takes the fixed text only if reading it back gives the same double: 0.5 passes as 0.50,
    // while 1/3 comes back as 0.33 and goes to exponent form.
    if (fits(text, w) && parse_real_field({text, static_cast<std::size_t>(w)}, decimals, &back) && back == value) {
        return append_separated({text, static_cast<std::size_t>(w)});
    }
    exponent(value);
}

void RecordWriter::general(int width, int digits, double value)
{
    if (!std::isfinite(value)) return refuse();
    char text[kEditBuffer];
    const int w = std::min(width, kEditBuffer);
    edit_general(text, w, digits, value, GeneralZero::fixed_form);
    if (!fits(text, w)) return refuse();
    append({text, static_cast<std::size_t>(w)});
}

void RecordWriter::column_integer(int width, std::int64_t value)
{
    char text[kEditBuffer];
    const int w = std::min(width, kEditBuffer);
    edit_integer(text, w, value);
    if (!fits(text, w)) return refuse();
    append({text, static_cast<std::size_t>(w)});
}

void RecordWriter::column_text(std::string_view value, int width)
{
    const std::size_t w = static_cast<std::size_t>(width);
    if (value.size() > w) {
        // Only blanks may be cut off; a name that lost a letter would be read back as another
        // name.
        if (value.substr(w).find_first_not_of(' ') != std::string_view::npos) return refuse();
        value = value.substr(0, w);
    }
    append(value);
    blanks(width - static_cast<int>(value.size()));
}

void RecordWriter::end_record()
{
    if (stopped()) return;
    ++records_;
    const std::string_view record{line_, length_};
    length_ = 0;
    // Records are counted in a check too, so that both modes report the same record number.
    if (check_only_) return;
    if (write_record(unit_, record) != IoResult::ok) {
        outcome_.status = WriteStatus::write_failed;
        outcome_.record = records_;
    }
}

void RecordWriter::integers(int width, const std::int32_t* values, int count, int per_record)
{
    for (int i = 0; i < count; ++i) {
        integer(width, values[i]);
        // Seven values at three to a record give records of 3, 3 and 1; a count of 0 gives no
        // record at all.
        if ((i + 1) % per_record == 0 || i + 1 == count) end_record();
    }
}

void RecordWriter::reals(int width, int digits, const double* values, int count, int per_record)
{
    for (int i = 0; i < count; ++i) {
        blanks(1);
        general(width, digits, values[i]);
        if ((i + 1) % per_record == 0 || i + 1 == count) end_record();
    }
}

}  // namespace qv
