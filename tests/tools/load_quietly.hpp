// Loading a data-file for the command-line tools, with error messages off.
#pragma once

#include <cstdint>
#include <cstring>

#include "quorvin/tq.h"

namespace qv::tools {

// Resets the core and reads the data-file at `path`; whether it was read.
inline bool load_quietly(const char* path)
{
    std::int32_t info = 0;
    const std::int32_t unit = 10;
    const std::int32_t zero = 0;
    TQINI(&info);
    std::int32_t quiet = 0;
    TQCIO("ERROR", 5, &zero, &quiet);
    TQOPNA(path, static_cast<std::int64_t>(std::strlen(path)), &unit, &info);
    if (info != 0) return false;
    TQRFIL(&info);
    std::int32_t close_info = 0;
    TQCLOS(&unit, &close_info);
    return info == 0;
}

}  // namespace qv::tools
