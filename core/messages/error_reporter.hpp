// The one route by which the exported routines report a numbered error.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

// Sets *info to `number`, builds the message in the selected language with the first
// `insert_length` characters of `insert` (or `value`) between the catalogue lines, keeps it
// in MessageBuffer lines 1-3 and prints it on the ERROR unit when that unit is above 0.
void report_error(std::int32_t number, std::string_view insert, std::int32_t insert_length,
                  std::int32_t value, std::int32_t* info);

// Modes of format_integer.
enum class IntegerInsert {
    in_place,
    shift_line,  // then shifts the whole line one column right
};

// Writes `value` into TextLineBuffer at `column`, replacing that character and moving the rest
// of the line right by the width less one; IntegerInsert::shift_line then shifts the whole line one
// column right.
void format_integer(IntegerInsert mode, std::int32_t column, std::int32_t value);

}  // namespace qv
