// TQERR and TQCPRT: the kept message and the banner.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interface/frame.hpp"
#include "messages/message_buffer.hpp"
#include "platform/capacities.hpp"
#include "quorvin/tq.h"

extern "C" QV_API void TQERR(char* MESS, int64_t MESS_len, int32_t* INFO)
{
    using namespace qv;
    if (MESS != nullptr && MESS_len > 0) {
        const std::size_t len = static_cast<std::size_t>(MESS_len);
        for (int k = 1; k <= 3; ++k) {
            char* element = MESS + static_cast<std::size_t>(k - 1) * len;
            element[0] = ' ';
            // The leading blank takes one place: with a MESS_len of 10, at most 9 characters are
            // copied. No terminating zero is added.
            const std::size_t n = std::min<std::size_t>(kMessageLineWidth, len - 1);
            std::copy_n(message_buffer.lines[k].data(), n, element + 1);
            std::fill(element + 1 + n, element + len, ' ');
        }
    }
    *INFO = 0;
}

extern "C" QV_API void TQCPRT(int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCPRT", StateNeed::initialised, INFO)) return;

    message_buffer.lines[1].assign(
        "This program contains the Quorvin thermochemical equilibrium library");
    message_buffer.lines[2].assign("Copyright (c) 2026 the Quorvin developers. All rights reserved.");

    constexpr std::string_view kVersionText = "Quorvin core library, version ";
    char text[kMessageLineWidth];
    kVersionText.copy(text, kVersionText.size());
    const auto [end, ec] =
        std::to_chars(text + kVersionText.size(), text + sizeof(text), kCoreVersion);
    // If the number does not fit, the line ends after the text before it.
    const std::size_t n = ec == std::errc() ? static_cast<std::size_t>(end - text) : kVersionText.size();
    message_buffer.lines[3].assign(std::string_view(text, n));
}
