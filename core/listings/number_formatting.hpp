// Real numbers inserted into the shared listing line in fixed-width fields.
#pragma once

#include <cstdint>

namespace qv {

// Modes of format_real_field.
enum class RealInsert {
    in_place,
    write_line,  // then writes the line on `unit`
};

// Inserts `value` into TextLineBuffer at column |column| as an integer, a general or a
// scientific field chosen by its magnitude; a negative column forbids the integer form for
// values other than 0. RealInsert::write_line then writes the line up to its last non-blank on `unit`.
void format_real_field(RealInsert mode, std::int32_t column, double value, std::int32_t unit);

// Inserts `value` at `column` as an integer or as a fixed field with two decimals.
void format_real_field_short(std::int32_t column, double value);

}  // namespace qv
