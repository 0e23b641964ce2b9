// The numbered message texts in the five languages.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

struct CatalogueText {
    std::string_view line1;
    std::string_view line2;
};

// The two lines of `number` in `language` (1..5); false when the catalogue has none.
[[nodiscard]] bool find_message(std::int32_t number, std::int32_t language, CatalogueText* text);

}  // namespace qv
