// The option keyword tables and their matcher.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr int kKeywordTableCount = 16;

// Matches the word of `option` in keyword table `table` (1..16). On success leaves the
// keyword's position in InterfaceState::keyword_index (and, for table 3, the status
// character in InterfaceState::status_keyword) and leaves *info as it was (0);
// otherwise reports error 201.
void match_keyword(std::int32_t table, std::string_view option, std::int32_t* info);

}  // namespace qv
