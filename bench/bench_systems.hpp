// What the solver benchmarks share: a system to calculate, read afresh into a clean core, and one
// calculation at a temperature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "messages/io_settings.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"

namespace qv::bench {

struct SystemCase {
    const char* file;
    std::vector<double> amounts;  // incoming amounts of the system components, mol
    double temperature;           // K
};

// TQINI, the data-file dir/file read, and the incoming amounts set; false on any refusal.
inline bool load(const SystemCase& c, const std::string& dir)
{
    close_all_units();
    std::int32_t info = 0;
    TQINI(&info);
    io_settings.error_unit = 0;
    const std::string path = dir + "/" + c.file;
    const std::int32_t unit = 10;
    TQOPNA(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    if (info != 0) return false;
    TQRFIL(&info);
    std::int32_t close_info = 0;
    TQCLOS(&unit, &close_info);
    if (info != 0) return false;
    for (std::size_t k = 0; k < c.amounts.size(); ++k) {
        const std::int32_t zero = 0;
        const std::int32_t component = static_cast<std::int32_t>(k + 1);
        std::int32_t number = 0;
        TQSETC("IA", 2, &zero, &component, &c.amounts[k], &number, &info);
        if (info != 0) return false;
    }
    return true;
}

// TQCE (a fresh start) or TQCEN (continuing) at temperature t; false unless INFO is 0.
inline bool calculate_at(double t, bool continued)
{
    const std::int32_t zero = 0;
    std::int32_t number = 0;
    std::int32_t info = 0;
    TQSETC("T", 1, &zero, &zero, &t, &number, &info);
    const double vals[2] = {0.0, 0.0};
    if (continued) {
        TQCEN(" ", 1, &zero, &zero, vals, &info);
    } else {
        TQCE(" ", 1, &zero, &zero, vals, &info);
    }
    return info == 0;
}

}  // namespace qv::bench
