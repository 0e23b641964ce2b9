// Unit numbers of the core's files and the message language.
#pragma once

#include <cstdint>

namespace qv {

struct IoSettings {
    std::int32_t file_unit = 0;   // FILE: unit of the data-file read
    std::int32_t error_unit = 0;  // ERROR: messages printed here when above 0
    std::int32_t list_unit = 0;   // LIST: result tables and listings
    std::int32_t plot_unit = 0;   // PLOT: kept and returned only
    std::int32_t language = 0;    // 1 English, 2 German, 3 French, 4 Swedish, 5 Finnish
};

extern IoSettings& io_settings;

}  // namespace qv
