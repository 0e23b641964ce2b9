// One line of the result table assembled in a fixed buffer and written as one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/utilities.hpp"
#include "messages/message_buffer.hpp"
#include "platform/file_units.hpp"
#include "platform/number_edit.hpp"

namespace qv {

class TableWriter {
public:
    explicit TableWriter(std::int32_t unit) : unit_(unit) {}

    TableWriter& text(std::string_view s)
    {
        for (const char c : s) put(c);
        return *this;
    }
    TableWriter& blanks(int n)
    {
        for (int i = 0; i < n; ++i) put(' ');
        return *this;
    }
    TableWriter& exponent(int w, int d, double v)
    {
        char field[kMaxEditWidth];
        edit_exponent(field, w, d, v);
        return text({field, static_cast<std::size_t>(w)});
    }
    TableWriter& fixed(int w, int d, double v)
    {
        char field[kMaxEditWidth];
        edit_fixed(field, w, d, v);
        return text({field, static_cast<std::size_t>(w)});
    }
    TableWriter& integer(int w, std::int64_t v)
    {
        char field[kMaxEditWidth];
        edit_integer(field, w, v);
        return text({field, static_cast<std::size_t>(w)});
    }

    // Columns first..last (one-based) of what has been assembled so far.
    [[nodiscard]] std::string_view columns(int first, int last) const
    {
        if (last > length_) last = length_;
        if (first < 1 || last < first) return {};
        return {buffer_ + first - 1, static_cast<std::size_t>(last - first + 1)};
    }
    [[nodiscard]] int length() const { return length_; }

    // Writes the line and starts the next one. The table reports nothing, so a failed write
    // is not carried further.
    void end_line()
    {
        (void)write_record(unit_, {buffer_, static_cast<std::size_t>(length_)});
        length_ = 0;
    }
    void blank_line() { blanks(1).end_line(); }
    void line(std::string_view s) { text(s).end_line(); }

    // Writes TextLineBuffer up to its last non-blank character, at least one character.
    void text_line_buffer_line() const
    {
        const std::string_view all = text_line_buffer.line.view();
        int n = trimmed_length(all);
        if (n < 1) n = 1;
        (void)write_record(unit_, all.substr(0, static_cast<std::size_t>(n)));
    }

    [[nodiscard]] std::int32_t unit() const { return unit_; }

private:
    static constexpr int kCapacity = 2 * kListingLineWidth;

    void put(char c)
    {
        if (length_ < kCapacity) buffer_[length_++] = c;
    }

    std::int32_t unit_;
    int length_ = 0;
    char buffer_[kCapacity];
};

// Puts `s` into TextLineBuffer from column `c` on, as far as the line reaches.
inline void put_text(int c, std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const int pos = c + static_cast<int>(i);
        if (pos >= 1 && pos <= kListingLineWidth) text_line_buffer.line[pos] = s[i];
    }
}

}  // namespace qv
