// Listings captured from the LIST unit, and the golden files they are compared with byte for byte.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "datafile.hpp"
#include "quorvin/tq.h"

namespace qv::testing {

inline constexpr std::int32_t kListUnit = 31;

inline std::string golden_file(std::string_view name)
{
    return std::string(QV_TEST_DATA_DIR) + "/../core/listings/golden/" + std::string(name);
}

inline Lines split_lines(const std::string& text)
{
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What `run` writes to kListUnit, opened on the new file `path` for the call.
template <class Run>
std::string written_to_list_unit(const std::string& path, Run run)
{
    std::int32_t info = 0;
    TQOPEN(path.data(), static_cast<std::int64_t>(path.size()), &kListUnit, &info);
    EXPECT_EQ(info, 0);
    run(kListUnit);
    TQCLOS(&kListUnit, &info);
    return file_contents(path);
}

// What `run` lists while kListUnit, opened on the new file `path`, is the LIST unit.
template <class Run>
std::string listed(const std::string& path, Run run)
{
    return written_to_list_unit(path, [&](std::int32_t unit) {
        std::int32_t info = 0;
        TQCIO("LIST", 4, &unit, &info);
        EXPECT_EQ(info, 0);
        run();
    });
}

// The lines of `text` after the one that starts with `heading`, up to the "Total amount/mol"
// line: each pair name with its fraction, and the total under its label.
inline std::vector<std::pair<std::string, double>> listed_pairs(const std::string& text, const std::string& heading)
{
    std::vector<std::pair<std::string, double>> pairs;
    bool inside = false;
    for (const std::string& line : split_lines(text)) {
        if (line.rfind(heading, 0) == 0) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        const std::size_t cut = line.find_last_of(' ');
        std::string name = line.substr(0, cut);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        pairs.emplace_back(name, std::stod(line.substr(cut + 1)));
        if (name == "Total amount/mol") break;
    }
    return pairs;
}

}  // namespace qv::testing
