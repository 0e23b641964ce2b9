// Small shared routines: index-range array operations, text scans and the integer-field reader.
#include "data/utilities.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "messages/message_buffer.hpp"
#include "platform/codes.hpp"

namespace qv {

namespace {

constexpr std::string_view kWaterModuleIdentification =
    "Quorvin external water model entry: no water model linked";
constexpr std::string_view kDateModuleIdentification = "Quorvin date and time text module";

// Is `c` in the one- or two-character set?
constexpr bool in_set(char c, std::string_view set)
{
    if (set.empty()) return false;
    if (c == set[0]) return true;
    // A blank in second place means there is no second character, so a blank can belong to the set
    // only as its first character.
    return set.size() >= 2 && set[1] != ' ' && c == set[1];
}

// Characters `field` as an integer under an I edit descriptor: blanks count as nothing, an
// all-blank field is 0. False when the field holds anything else than a sign and digits.
bool parse_integer_field(std::string_view field, std::int32_t* value)
{
    // Held in 64 bits so that the limits of the 32-bit result can be tested without overflow.
    // *value is written only on success.
    std::int64_t magnitude = 0;
    bool negative = false;
    bool sign_allowed = true;
    for (char c : field) {
        if (c == ' ') continue;
        // One sign is accepted, and only before the first digit; blanks may stand between, so "-
        // 12" is -12 while "1-2" fails. A sign alone reads as 0.
        if (sign_allowed && (c == '+' || c == '-')) {
            negative = c == '-';
            sign_allowed = false;
            continue;
        }
        if (c < '0' || c > '9') return false;
        sign_allowed = false;
        magnitude = magnitude * 10 + (c - '0');
        // One more than the largest value is let through here because -2147483648 is valid; the
        // test after the loop rejects it when positive. Stopping at once also keeps long digit
        // strings from overflowing the 64 bits.
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<std::int32_t>::max()) return false;
    *value = static_cast<std::int32_t>(result);
    return true;
}

void write_date_time(std::span<char> text, bool with_milliseconds)
{
    using namespace std::chrono;
    // Seconds and milliseconds both come from this single clock reading, so they belong to the
    // same instant.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const long milliseconds =
        static_cast<long>(duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
#if defined(_WIN32)
    // The Windows function takes the result first and the time second, the reverse of localtime_r.
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    int year = local.tm_year + 1900;
    if (year == 0) year = 2000;

    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", year,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
    if (with_milliseconds) {
        // Appends at n, over the terminating null of the first text: 19 characters plus 4 make 23,
        // within the 32 of the buffer.
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), ".%03ld",
                           milliseconds);
    }
    copy_to_field({buffer, static_cast<std::size_t>(n)}, text.data(),
                  static_cast<std::int64_t>(text.size()));
}

}  // namespace

void swap_integers(std::int32_t& a, std::int32_t& b)
{
    const std::int32_t t = a;
    a = b;
    b = t;
}

void swap_reals(double& a, double& b)
{
    const double t = a;
    a = b;
    b = t;
}

void fill_integers(std::int32_t lo, std::int32_t hi, std::int32_t* array, std::int32_t value)
{
    for (std::int32_t i = lo; i <= hi; ++i) array[i - 1] = value;
}

void fill_reals(std::int32_t lo, std::int32_t hi, double* array, double value)
{
    for (std::int32_t i = lo; i <= hi; ++i) array[i - 1] = value;
}

void copy_integers(std::int32_t lo, std::int32_t hi, std::int32_t* destination,
                   const std::int32_t* source)
{
    for (std::int32_t i = lo; i <= hi; ++i) destination[i - 1] = source[i - 1];
}

void copy_reals(std::int32_t lo, std::int32_t hi, double* destination, const double* source)
{
    for (std::int32_t i = lo; i <= hi; ++i) destination[i - 1] = source[i - 1];
}

void add_reals(std::int32_t lo, std::int32_t hi, double* destination, const double* source)
{
    for (std::int32_t i = lo; i <= hi; ++i) destination[i - 1] += source[i - 1];
}

void scale_reals(std::int32_t lo, std::int32_t hi, double* array, double divisor)
{
    if (divisor == 0.0) return;
    // The reciprocal is taken once and multiplied in, so results can differ in the last digit from
    // dividing each element.
    const double r = 1.0 / divisor;
    for (std::int32_t i = lo; i <= hi; ++i) array[i - 1] *= r;
}

void scaled_copy_reals(std::int32_t lo, std::int32_t hi, double* destination, const double* source,
                       double divisor)
{
    const double r = 1.0 / divisor;
    for (std::int32_t i = lo; i <= hi; ++i) destination[i - 1] = source[i - 1] * r;
}

void subtract_with_cancellation_cut(double& a, double b, double factor)
{
    a -= b;
    // Compares b with the difference, not with the old a. For a = 1, b = 0.9999999 and factor 1e6,
    // the difference 1e-7 times the factor is 0.1, less than b, so a becomes 0; with factor 1e8
    // the product is 10 and the difference is kept.
    if (std::fabs(b) > std::fabs(a) * factor) a = 0.0;
}

double sum_reals(std::int32_t lo, std::int32_t hi, const double* array)
{
    double sum = 0.0;
    for (std::int32_t i = lo; i <= hi; ++i) sum += array[i - 1];
    return sum;
}

double dot_reals(std::int32_t lo, std::int32_t hi, const double* a, const double* b)
{
    double sum = 0.0;
    for (std::int32_t i = lo; i <= hi; ++i) sum += a[i - 1] * b[i - 1];
    return sum;
}

double safe_logarithm(double x, double fallback)
{
    // Only the exact marker value is caught here. Zero, negative numbers and NaN all fail the next
    // test and give the fallback.
    if (x == kHuge) return kLnHuge;
    if (x > 0.0) return std::log(x);
    return fallback;
}

// Paired with find_separator, this cuts out words: in "  AB CD" with a blank as the set, skipping
// from 1 gives 3 and finding from 3 gives 5, so the word is 3 to 4.
std::int32_t skip_separators(std::string_view text, std::int32_t start, std::string_view set)
{
    const auto n = static_cast<std::int32_t>(text.size());
    // A start past the end is returned as it is, not pulled back to n + 1, so a position never
    // moves backwards.
    if (start > n) return start;
    for (std::int32_t p = start < 1 ? 1 : start; p <= n; ++p) {
        if (!in_set(text[static_cast<std::size_t>(p - 1)], set)) return p;
    }
    return n + 1;
}

std::int32_t find_separator(std::string_view text, std::int32_t start, std::string_view set)
{
    const auto n = static_cast<std::int32_t>(text.size());
    if (start > n) return start;
    for (std::int32_t p = start < 1 ? 1 : start; p <= n; ++p) {
        if (in_set(text[static_cast<std::size_t>(p - 1)], set)) return p;
    }
    return n + 1;
}

std::int32_t find_char_trimmed(std::string_view text, char c)
{
    // Trailing blanks are cut off first, so searching for a blank finds only one that has other
    // text after it.
    const std::size_t t = static_cast<std::size_t>(trimmed_length(text));
    const std::string_view searched = text.substr(0, t);
    const std::size_t p = searched.find(c);
    return p == std::string_view::npos ? 0 : static_cast<std::int32_t>(p + 1);
}

std::int32_t read_integer_field(std::int32_t p)
{
    constexpr std::int32_t kLast = kNameWorkWidth;
    // An out-of-range p returns before integer_field_format is rewritten.
    if (p > kLast || p < 1) return 0;
    const FixedText<kNameWorkWidth>& line = name_work_buffer.input_line;

    std::int32_t e = kLast;
    // The scan begins after p, so the character at p always belongs to the field: a blank there
    // counts as nothing, while a comma there makes the field unreadable and gives 0. For "12,5"
    // read from 1, the comma at 3 ends the field at 2.
    for (std::int32_t q = p + 1; q <= kLast; ++q) {
        if (line[q] == ' ' || line[q] == ',') {
            e = q - 1;
            break;
        }
    }
    const std::int32_t width = e - p + 1;
    // Positions 3 and 4 hold the width, right-aligned: 2 is written as a blank and "2", 12 as
    // "12". This happens before parsing, so a field that fails to parse still leaves its width
    // here.
    integer_field_format[3] = width >= 10 ? static_cast<char>('0' + width / 10) : ' ';
    integer_field_format[4] = static_cast<char>('0' + width % 10);

    std::int32_t value = 0;
    const std::string_view field = line.view().substr(static_cast<std::size_t>(p - 1),
                                                      static_cast<std::size_t>(width));
    if (!parse_integer_field(field, &value)) return 0;
    return value;
}

// The pointer parameters are untyped and unnamed, so a caller can pass any object addresses and
// none is read.
void external_water_model(const void*, const void*, const void*, const void*, const void*,
                          const void*, const void*, const void*, const void*, const void*,
                          const void*, const void*, const void*, const void*, const void*,
                          const void*, const void*, const void*, const void*, const void*,
                          const void*, const void*, const void*, const void*,
                          std::int32_t* status)
{
    *status = 154;
}

void water_module_identification(FixedText<80>& text)
{
    text.assign(kWaterModuleIdentification);
}

void date_module_identification(FixedText<80>& text)
{
    text.assign(kDateModuleIdentification);
}

void current_date_time_text(std::span<char> text)
{
    write_date_time(text, false);
}

void current_date_time_text_ms(std::span<char> text)
{
    write_date_time(text, true);
}

}  // namespace qv
