// Shared set-up of the data-file tests: a clean core, reading files, and a Gibbs-energy evaluator
// written from the G-form definition, independent of the core's evaluation.
#pragma once

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "data/data_model.hpp"
#include "evaluation_state.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "platform/file_units.hpp"
#include "platform/reset_in_place.hpp"
#include "quorvin/tq.h"

namespace qv::testing {

inline std::string data_file(std::string_view name) { return std::string(QV_TEST_DATA_DIR) + "/" + std::string(name); }

// The example data-file the Python package ships (C-H-O gas and graphite).
inline constexpr const char* kBundledDataFile = QV_TEST_DATA_DIR "/../../python/quorvinvesk/data/carbon_hydrogen_oxygen.dat";

// TQINI with the messages kept rather than printed, and no unit left open.
inline void start_clean()
{
    close_all_units();
    std::int32_t info = 0;
    TQINI(&info);
    io_settings.error_unit = 0;
}

inline std::int32_t read_file(const std::string& path, bool binary)
{
    std::int32_t info = 0;
    const std::int32_t unit = 10;
    if (binary) {
        TQOPNB(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    } else {
        TQOPNA(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    }
    if (info != 0) return -info;
    binary ? TQRBIN(&info) : TQRFIL(&info);
    std::int32_t close_info = 0;
    TQCLOS(&unit, &close_info);
    return info;
}

inline std::int32_t read_ascii(std::string_view name) { return read_file(data_file(name), false); }

// A fresh core with the data-file at `path` read, in the state of an evaluation at t and 1 bar.
// A file without gas leaves the attributes of the gas slot as hand-built phases set them, so they
// are cleared first.
inline void read_at(const std::string& path, double t)
{
    reset_in_place(phase_attributes);
    start_clean();
    ASSERT_EQ(read_file(path, false), 0) << path;
    set_state(t);
}

// Characters up to the last non-blank one.
template <class Text>
std::string trimmed(const Text& text)
{
    return std::string(text.trimmed());
}

// G = a + b T + c T lnT + d T^2 + e T^3 + f/T in J/mol: the six terms of a data-file's range,
// written out here so that the tests check the core's evaluation against an independent one.
inline double g_form(double t, double a, double b, double c = 0.0, double d = 0.0, double e = 0.0, double f = 0.0)
{
    return a + b * t + c * t * std::log(t) + d * t * t + e * t * t * t + f / t;
}

// The same with the six coefficients a..f in a list.
inline double g_form(double t, const std::vector<double>& k) { return g_form(t, k[0], k[1], k[2], k[3], k[4], k[5]); }

// G of range r at temperature t from the coefficients of 1, T, T lnT, T^2, T^3, 1/T and the
// extra terms x T^e (x lnT for e = 0 or 99), J/mol.
inline double range_gibbs_energy(int r, double t)
{
    const auto& d = species_thermo_data;
    double g = g_form(t, d.gibbs_coefficient(r, 1), d.gibbs_coefficient(r, 2), d.gibbs_coefficient(r, 3),
                      d.gibbs_coefficient(r, 4), d.gibbs_coefficient(r, 5), d.gibbs_coefficient(r, 6));
    for (int i = 1; i <= d.extra_term_count[r]; ++i) {
        const double x = d.extra_term_coefficient(r, i);
        const double e = d.extra_term_exponent(r, i);
        g += (e == 0.0 || e == 99.0) ? x * std::log(t) : x * std::pow(t, e);
    }
    return g;
}

// G of constituent j at t from the range that holds t.
inline double gibbs_energy(int j, double t)
{
    const auto& d = species_thermo_data;
    const int first = d.first_range[j];
    int r = first;
    while (r < first + d.range_count[j] - 1 && t > d.range_upper_temperature[r]) ++r;
    return range_gibbs_energy(r, t);
}

// The whole file as it is on disk.
inline std::string file_contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Data-files as lines, so that a test can break one on purpose and write it back.
using Lines = std::vector<std::string>;
using Edit = std::function<void(Lines*)>;

inline Lines lines_of(const std::string& name)
{
    std::ifstream in(data_file(name));
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string joined(const Lines& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The first `count` lines.
inline Edit keep(std::size_t count)
{
    return [count](Lines* lines) { lines->resize(count); };
}

// Replaces the n-th line (1-based) that reads exactly `old`.
inline Edit replace(std::string old, std::string now, int n = 1)
{
    return [=](Lines* lines) {
        int seen = 0;
        for (auto& line : *lines) {
            if (line == old && ++seen == n) {
                line = now;
                return;
            }
        }
        ADD_FAILURE() << "no line " << old;
    };
}

// `lines` with the first run of lines equal to `old` replaced by `now`.
inline Lines edited(Lines lines, const Lines& old, const Lines& now)
{
    for (std::size_t i = 0; i + old.size() <= lines.size(); ++i) {
        if (!std::equal(old.begin(), old.end(), lines.begin() + static_cast<long>(i))) continue;
        lines.erase(lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i + old.size()));
        lines.insert(lines.begin() + static_cast<long>(i), now.begin(), now.end());
        return lines;
    }
    ADD_FAILURE() << "no lines " << old.front();
    return lines;
}

// A directory of its own for files a test writes, removed afterwards.
class ScratchDirectory {
public:
    ScratchDirectory()
        : path_(std::filesystem::temp_directory_path() /
                ("qv_datafile_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++)))
    {
        std::filesystem::create_directories(path_);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    std::string file(std::string_view name) const { return (path_ / std::string(name)).string(); }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

}  // namespace qv::testing
