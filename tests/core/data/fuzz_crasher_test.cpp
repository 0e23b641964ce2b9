// Inputs the data-file fuzzer found to crash the core, kept as fixtures: each is refused with a
// documented error or read and evaluated without one, and the core then reads a good file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/datafile.hpp"
#include "support/evaluate_accepted_file.hpp"
#include "setup/interface_state.hpp"

namespace {

std::vector<std::string> crashers()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(qv::testing::data_file("fuzz"))) {
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzCrashers, AreRefusedOrEvaluateWithDocumentedOutcomes)
{
    const std::vector<std::string> files = crashers();
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const bool binary = path.size() > 4 && path.substr(path.size() - 4) == ".bin";
        qv::testing::start_clean();
        const std::int32_t info = qv::testing::read_file(path, binary);
        const std::vector<std::int32_t> documented = {0, 102, 103, 110, 111, 112, 204};
        EXPECT_NE(std::find(documented.begin(), documented.end(), info), documented.end()) << info;
        if (qv::interface_state.stage == qv::InterfaceStage::data_read) {
            EXPECT_TRUE(qv::testing::evaluate_accepted_file());
        }
        EXPECT_EQ(qv::testing::read_ascii("gas_liquid_magnetic.dat"), 0);
        EXPECT_TRUE(qv::testing::evaluate_accepted_file());
    }
}

}  // namespace
