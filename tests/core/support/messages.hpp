// The kept message of the last refusal, as the tests read it back.
#pragma once

#include <cstdint>
#include <string>

#include "messages/message_buffer.hpp"
#include "quorvin/tq.h"

namespace qv::testing {

// The three 80-character lines TQERR gives, blanks and all.
inline std::string kept_message()
{
    char lines[3 * 80];
    std::int32_t info = 0;
    TQERR(lines, 80, &info);
    return std::string(lines, sizeof lines);
}

// Line k (1 to 3) of TQERR without its trailing blanks; `info` receives TQERR's own INFO.
inline std::string kept_line(int k, std::int32_t* info)
{
    char lines[3 * 80];
    TQERR(lines, 80, info);
    const std::string line(lines + (k - 1) * 80, 80);
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

inline std::string kept_line(int k)
{
    std::int32_t info = -1;
    return kept_line(k, &info);
}

// Lines 1 and 2 of the message buffer as stored, for the refusals that the tests read without
// going through TQERR.
inline std::string buffered_message()
{
    return std::string(message_buffer.lines[1].view()) + std::string(message_buffer.lines[2].view());
}

// A fixed-length name field as the routines fill it, without its trailing blanks.
inline std::string field_text(const char* field, std::size_t width)
{
    const std::string s(field, width);
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace qv::testing
