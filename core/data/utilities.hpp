// Small shared routines: index-range array operations, text scans and the integer-field reader.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/fixed_text.hpp"

namespace qv {

// Array routines work on elements lo..hi of a one-based array, given as a pointer to its
// element 1 (element i is array[i - 1]); they do nothing when hi < lo.

void swap_integers(std::int32_t& a, std::int32_t& b);
void swap_reals(double& a, double& b);
void fill_integers(std::int32_t lo, std::int32_t hi, std::int32_t* array, std::int32_t value);
void fill_reals(std::int32_t lo, std::int32_t hi, double* array, double value);
void copy_integers(std::int32_t lo, std::int32_t hi, std::int32_t* destination,
                   const std::int32_t* source);
void copy_reals(std::int32_t lo, std::int32_t hi, double* destination, const double* source);
void add_reals(std::int32_t lo, std::int32_t hi, double* destination, const double* source);

// Multiplies by 1 / divisor; a divisor of exactly 0 leaves the array as it is.
void scale_reals(std::int32_t lo, std::int32_t hi, double* array, double divisor);

// destination(i) := source(i) x (1 / divisor), the divisor untested.
void scaled_copy_reals(std::int32_t lo, std::int32_t hi, double* destination, const double* source,
                       double divisor);

// a := a - b, then 0 when |b| > |a| x factor: the difference is noise of the cancellation.
void subtract_with_cancellation_cut(double& a, double b, double factor);

[[nodiscard]] double sum_reals(std::int32_t lo, std::int32_t hi, const double* array);
[[nodiscard]] double dot_reals(std::int32_t lo, std::int32_t hi, const double* a, const double* b);

// ln x for x > 0; the fixed value 172.693881974553 for the marker 1e75; otherwise `fallback`.
[[nodiscard]] double safe_logarithm(double x, double fallback);

// Text routines: positions are 1-based and n is text.size(). A character set is its first
// character when its second is a blank (or missing), otherwise its first two characters.

// First position p >= start whose character is not in `set`; n + 1 when there is none;
// start itself when start > n.
[[nodiscard]] std::int32_t skip_separators(std::string_view text, std::int32_t start,
                                           std::string_view set);

// First position p >= start whose character is in `set`; n + 1 when there is none; start
// itself when start > n.
[[nodiscard]] std::int32_t find_separator(std::string_view text, std::int32_t start,
                                          std::string_view set);

// trimmed_length, which this and the reader use, is in platform/fixed_text.hpp.
// First position 1..trimmed_length(text) holding `c`; 0 when there is none.
[[nodiscard]] std::int32_t find_char_trimmed(std::string_view text, char c);

// The format of the last integer field read, "(Iww)"; rewritten by every read_integer_field.
extern FixedText<5>& integer_field_format;

// Reads the integer field of NameWorkBuffer::input_line that starts at position p and ends
// before the next blank or comma after p. Blanks inside the field count as nothing; a field
// that is blank, or that is not an integer, reads as 0, and so does p > 78.
[[nodiscard]] std::int32_t read_integer_field(std::int32_t p);

// Where an external water model would be linked: reads nothing and sets *status to 154
// (not available).
void external_water_model(const void*, const void*, const void*, const void*, const void*,
                          const void*, const void*, const void*, const void*, const void*,
                          const void*, const void*, const void*, const void*, const void*,
                          const void*, const void*, const void*, const void*, const void*,
                          const void*, const void*, const void*, const void*,
                          std::int32_t* status);

// Fill `text` with the identification of the water module and of the date module.
void water_module_identification(FixedText<80>& text);
void date_module_identification(FixedText<80>& text);

// Write the local date and time as "yyyy/mm/dd hh:mm:ss" (19 characters), the second one
// followed by ".mmm" milliseconds (23), into `text`, blank-padded or cut to its length.
void current_date_time_text(std::span<char> text);
void current_date_time_text_ms(std::span<char> text);

}  // namespace qv
