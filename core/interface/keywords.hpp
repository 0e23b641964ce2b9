// The option keyword tables and their matcher.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr int kKeywordTableCount = 16;

// Matches the word of `option` in keyword table `table` (1..16). On success returns the
// keyword's position in its table (for table 3 also leaving the status character in
// InterfaceState::status_keyword) and leaves *info as it was (0); otherwise reports error 201
// and returns 0.
std::int32_t match_keyword(std::int32_t table, std::string_view option, std::int32_t* info);

}  // namespace qv
