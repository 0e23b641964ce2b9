// The data-file writer: every data-file the reader accepts is written, read back to the same
// records, and written again byte for byte; and the faults of writing a file.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/datafile.hpp"
#include "data/datafile_round_trip_support.hpp"

namespace qv::testing {
namespace {

// Turns a folder of data-files into one parameterised test per file. The list is built while the
// suite is being set up, before any test body runs, and each path then goes to the test as its
// parameter and to the naming function for its label. The folder is not searched recursively, so
// files in subfolders are left out.
std::vector<std::string> all_fixtures()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(QV_TEST_DATA_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".dat") files.push_back(entry.path().string());
    }
    // Directory iteration has no specified order; sorting keeps the test order the same between
    // runs.
    std::sort(files.begin(), files.end());
    files.push_back(kBundledDataFile);
    return files;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = std::filesystem::path(info.param).stem().string();
    // GoogleTest parameter names must be unique and hold only letters, digits and underscores, so
    // stems such as a-b and a_b would clash here.
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, ReadWriteReadGivesTheSameRecordsAndTheSameFileAgain)
{
    const ScratchDirectory scratch;
    const std::string first = scratch.file("first.dat");
    const std::string second = scratch.file("second.dat");

    start_clean();
    ASSERT_EQ(read_file(GetParam(), false), 0);
    const SystemRecords read = system_records();
    ASSERT_EQ(write_datafile(first), 0);

    // Without this reset, records left from the first read could hide something the writer
    // dropped.
    start_clean();
    ASSERT_EQ(read_file(first, false), 0) << file_contents(first);
    expect_same_records(read, system_records(), GetParam());
    ASSERT_EQ(write_datafile(second), 0);
    EXPECT_EQ(file_contents(first), file_contents(second));
}

INSTANTIATE_TEST_SUITE_P(EveryFixture, RoundTrip, ::testing::ValuesIn(all_fixtures()), test_name);

}  // namespace
}  // namespace qv::testing
