// Record input of data-files: read statements (free-format text or one unformatted record) and
// the field parsers of fixed-format records.
#include "platform/record_io.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace qv {
namespace {

// A number text longer than this is refused; no sensible field comes near it.
constexpr std::size_t kMaxNumberLength = kMaxFreeRecordLength;
// Exponent digits beyond this magnitude cannot change the outcome (over- or underflow).
constexpr int kExponentCap = 100000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// A signed integer without blanks: optional sign, one or more digits.
bool parse_integer_text(std::string_view s, std::int32_t* value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size()) return false;
    std::int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) return false;
        magnitude = magnitude * 10 + (s[i] - '0');
        if (magnitude > 2147483648LL) return false;
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (v > 2147483647LL) return false;
    *value = static_cast<std::int32_t>(v);
    return true;
}

// A real number without blanks: [sign] digits [. digits] [exponent], at least one mantissa
// digit; the exponent is E, e, D or d with an optional sign, or a sign alone, then digits.
// Without a point in the mantissa the point is implied `decimals` digits from the right.
bool parse_real_text(std::string_view s, int decimals, double* value)
{
    if (s.size() > kMaxNumberLength) return false;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }

    // Mantissa digits without the point; the point's place becomes a power of ten.
    char number[kMaxNumberLength + 32];
    std::size_t n = 0;
    std::size_t digit_count = 0;
    bool point = false;
    std::int64_t shift = 0;  // power of ten the digit string is multiplied by
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            number[n++] = c;
            ++digit_count;
            if (point) --shift;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digit_count == 0) return false;
    if (!point) shift -= decimals;

    std::int64_t exponent = 0;
    if (i < s.size()) {
        const char c = s[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
        else if (c != '+' && c != '-') return false;
        bool exponent_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            exponent_negative = s[i] == '-';
            ++i;
        }
        if (i == s.size()) return false;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return false;
            if (exponent < kExponentCap) exponent = exponent * 10 + (s[i] - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }

    const std::int64_t scale = exponent + shift;
    number[n++] = 'e';
    const auto written = std::to_chars(number + n, number + sizeof number, scale);
    n = static_cast<std::size_t>(written.ptr - number);

    double magnitude = 0.0;
    const auto result = std::from_chars(number, number + n, magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        // Below the smallest number the value is 0; above the largest it cannot be read.
        const std::int64_t decimal_exponent = scale + static_cast<std::int64_t>(digit_count);
        if (decimal_exponent > 0) return false;
        magnitude = 0.0;
    } else if (result.ec != std::errc() || result.ptr != number + n) {
        return false;
    }
    *value = negative ? -magnitude : magnitude;
    return true;
}

// Copies the field without its blanks; false when it does not fit `capacity`.
bool squeeze_blanks(std::string_view field, char* out, std::size_t capacity, std::size_t* length)
{
    std::size_t n = 0;
    for (const char c : field) {
        if (c == ' ') continue;
        if (n == capacity) return false;
        out[n++] = c;
    }
    *length = n;
    return true;
}

}  // namespace

ReadStatement::ReadStatement(std::int32_t unit, bool binary) : unit_(unit), binary_(binary)
{
    if (!binary_) return;
    const IoResult r = read_unformatted_record(unit_, buffer_, kMaxUnformattedRecordBytes, &length_);
    if (r != IoResult::ok) status_ = r;
    record_loaded_ = r == IoResult::ok;
}

IoResult ReadStatement::fail(IoResult result)
{
    status_ = result;
    return result;
}

IoResult ReadStatement::next_record()
{
    std::size_t length = 0;
    const IoResult r = read_record(unit_, buffer_, kMaxFreeRecordLength + 1, &length);
    if (r != IoResult::ok) return r;
    if (length > kMaxFreeRecordLength) return IoResult::error;
    length_ = length;
    position_ = 0;
    record_loaded_ = true;
    return IoResult::ok;
}

IoResult ReadStatement::next_item(std::string_view* item, bool* quoted)
{
    *quoted = false;
    for (;;) {
        if (!record_loaded_) {
            const IoResult r = next_record();
            if (r != IoResult::ok) return r;
        }
        while (position_ < length_ && is_separator(buffer_[position_])) ++position_;
        if (position_ < length_) break;
        record_loaded_ = false;
    }

    const char first = buffer_[position_];
    if (first == '\'' || first == '"') {
        // Doubled quotes collapse in place, so the item stays a view into the record.
        const std::size_t start = position_ + 1;
        std::size_t read = start;
        std::size_t write = start;
        for (;;) {
            if (read >= length_) return IoResult::error;  // no closing quote on the line
            if (buffer_[read] == first) {
                if (read + 1 < length_ && buffer_[read + 1] == first) {
                    buffer_[write++] = first;
                    read += 2;
                    continue;
                }
                break;
            }
            buffer_[write++] = buffer_[read++];
        }
        *item = std::string_view(buffer_ + start, write - start);
        *quoted = true;
        position_ = read + 1;
        return IoResult::ok;
    }

    const std::size_t start = position_;
    while (position_ < length_ && !is_separator(buffer_[position_])) ++position_;
    *item = std::string_view(buffer_ + start, position_ - start);
    return IoResult::ok;
}

const unsigned char* ReadStatement::take_bytes(std::size_t count)
{
    if (count > length_ - position_) return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer_ + position_);
    position_ += count;
    return p;
}

IoResult ReadStatement::integer(std::int32_t* value)
{
    if (status_ != IoResult::ok) return status_;
    if (binary_) {
        const unsigned char* p = take_bytes(4);
        if (p == nullptr) return fail(IoResult::error);
        const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) |
                                   (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24);
        *value = static_cast<std::int32_t>(bits);
        return IoResult::ok;
    }
    std::string_view item;
    bool quoted = false;
    const IoResult r = next_item(&item, &quoted);
    if (r != IoResult::ok) return fail(r);
    std::int32_t v = 0;
    if (quoted || !parse_integer_text(item, &v)) return fail(IoResult::error);
    *value = v;
    return IoResult::ok;
}

IoResult ReadStatement::real(double* value)
{
    if (status_ != IoResult::ok) return status_;
    if (binary_) {
        const unsigned char* p = take_bytes(8);
        if (p == nullptr) return fail(IoResult::error);
        std::uint64_t bits = 0;
        for (int k = 7; k >= 0; --k) bits = (bits << 8) | p[k];
        const double v = std::bit_cast<double>(bits);
        // A record of reals holds numbers; the ASCII form cannot spell anything else either.
        if (!std::isfinite(v)) return fail(IoResult::error);
        *value = v;
        return IoResult::ok;
    }
    std::string_view item;
    bool quoted = false;
    const IoResult r = next_item(&item, &quoted);
    if (r != IoResult::ok) return fail(r);
    double v = 0.0;
    if (quoted || !parse_real_text(item, 0, &v)) return fail(IoResult::error);
    *value = v;
    return IoResult::ok;
}

IoResult ReadStatement::text(char* field, std::size_t width)
{
    if (status_ != IoResult::ok) return status_;
    std::string_view item;
    if (binary_) {
        const unsigned char* p = take_bytes(width);
        if (p == nullptr) return fail(IoResult::error);
        item = std::string_view(reinterpret_cast<const char*>(p), width);
    } else {
        bool quoted = false;
        const IoResult r = next_item(&item, &quoted);
        if (r != IoResult::ok) return fail(r);
    }
    const std::size_t n = item.size() < width ? item.size() : width;
    if (n > 0) std::memmove(field, item.data(), n);
    for (std::size_t i = n; i < width; ++i) field[i] = ' ';
    return IoResult::ok;
}

bool parse_integer_field(std::string_view field, std::int32_t* value)
{
    char text[kMaxNumberLength];
    std::size_t n = 0;
    if (!squeeze_blanks(field, text, sizeof text, &n)) return false;
    if (n == 0) {
        *value = 0;
        return true;
    }
    return parse_integer_text(std::string_view(text, n), value);
}

bool parse_real_field(std::string_view field, int decimals, double* value)
{
    char text[kMaxNumberLength];
    std::size_t n = 0;
    if (!squeeze_blanks(field, text, sizeof text, &n)) return false;
    if (n == 0) {
        *value = 0.0;
        return true;
    }
    return parse_real_text(std::string_view(text, n), decimals, value);
}

}  // namespace qv
