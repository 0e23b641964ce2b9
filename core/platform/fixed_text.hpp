// Blank-padded character fields of fixed width, as callers and data-files exchange them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/one_based.hpp"

namespace qv {

// N characters, positions 1..N. Zero bytes at load: a field that was never written holds
// code 0, which callers of the kept message see as such.
template <int N>
struct FixedText {
    static constexpr int width = N;
    std::array<char, N> chars{};

    char& operator[](int pos)
    {
        QV_CHECK_INDEX(pos, 1, N);
        return chars[static_cast<std::size_t>(pos - 1)];
    }
    char operator[](int pos) const
    {
        QV_CHECK_INDEX(pos, 1, N);
        return chars[static_cast<std::size_t>(pos - 1)];
    }
    char* data() { return chars.data(); }
    const char* data() const { return chars.data(); }
    std::string_view view() const { return {chars.data(), static_cast<std::size_t>(N)}; }

    // Left-aligned copy of `text`, blank-padded or cut to N.
    void assign(std::string_view text)
    {
        const std::size_t n = std::min<std::size_t>(text.size(), N);
        std::copy_n(text.data(), n, chars.data());
        std::fill(chars.begin() + static_cast<std::ptrdiff_t>(n), chars.end(), ' ');
    }
    void blank() { chars.fill(' '); }

    // Characters up to the last one that is not a blank (empty when all blank).
    std::string_view trimmed() const
    {
        std::size_t n = N;
        while (n > 0 && chars[n - 1] == ' ') --n;
        return {chars.data(), n};
    }
    bool operator==(const FixedText&) const = default;
};

// Length of `text` up to its last character that is not a blank.
inline int last_nonblank(std::string_view text)
{
    const std::size_t pos = text.find_last_not_of(' ');
    return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

// Position (1-based) of the last non-blank character of `text` among n..2; 1 when they are all
// blank (position 1 is never examined).
[[nodiscard]] inline std::int32_t trimmed_length(std::string_view text)
{
    for (auto p = static_cast<std::int32_t>(text.size()); p >= 2; --p) {
        if (text[static_cast<std::size_t>(p - 1)] != ' ') return p;
    }
    return 1;
}

// Copies `text` into a caller's field of `len` characters, blank-padded or cut.
inline void copy_to_field(std::string_view text, char* field, std::int64_t len)
{
    if (field == nullptr || len <= 0) return;
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(len));
    std::copy_n(text.data(), n, field);
    std::fill(field + n, field + len, ' ');
}

// A caller's text argument as a view, null-safe.
inline std::string_view field_view(const char* field, std::int64_t len)
{
    if (field == nullptr || len <= 0) return {};
    return {field, static_cast<std::size_t>(len)};
}

}  // namespace qv
