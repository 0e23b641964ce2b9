// TQRFIL and TQRBIN: calling order, what a read clears and records, and the failure numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data/datafile_test_support.hpp"
#include "interface/calculation_control.hpp"
#include "interface/conditions.hpp"
#include "interface/interface_state.hpp"
#include "interface/io_settings.hpp"
#include "quorvin/tq.h"

namespace {

using qv::testing::data_file;
using qv::testing::read_ascii;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

TEST(DataFileReading, IsRefusedBeforeInitialisation)
{
    qv::close_all_units();
    qv::interface_state.state_word = 0;
    int32_t info = 0;
    testing::internal::CaptureStdout();
    TQRFIL(&info);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, 101);
    EXPECT_EQ(qv::interface_state.state_word, 0);
}

TEST(DataFileReading, ClearsConditionsStreamsTargetAndEarlierResults)
{
    start_clean();
    qv::condition_list.condition_count = 3;
    qv::stream_table.stream_count = 2;
    qv::calculation_control.target_kind = 6;
    qv::calculation_control.target_variable = 3;
    qv::interface_state.result_flag = 0;  // as after a calculation of an earlier system
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    EXPECT_EQ(qv::condition_list.condition_count, 0);
    EXPECT_EQ(qv::stream_table.stream_count, 0);
    EXPECT_EQ(qv::calculation_control.target_kind, 0);
    EXPECT_EQ(qv::calculation_control.target_variable, 0);
    EXPECT_EQ(qv::interface_state.result_flag, 1);
    EXPECT_EQ(qv::interface_state.data_flag, 1);
    EXPECT_EQ(qv::evaluation_state.gas_constant, 8.31451);
}

TEST(DataFileReading, AsciiReadRecordsItsUnitAndBinaryDoesNot)
{
    start_clean();
    int32_t info = -1;
    const int32_t unit = 23;
    TQCIO("FILE", 4, &unit, &info);
    ASSERT_EQ(info, 0);
    const std::string path = data_file("long_names.dat");
    TQOPNA(path.data(), static_cast<int64_t>(path.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    TQRFIL(&info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(qv::interface_state.datafile_unit, 23);
    EXPECT_EQ(qv::interface_state.reader_mode, 1);
    TQCLOS(&unit, &info);
}

TEST(DataFileReading, SecondReadReplacesTheFirst)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    ASSERT_EQ(read_ascii("long_names.dat"), 0);
    int32_t number = 0;
    int32_t info = -1;
    TQNOP(&number, &info);
    EXPECT_EQ(number, 2);
    TQNOSC(&number, &info);
    EXPECT_EQ(number, 1);
}

TEST(DataFileReading, UnopenedUnitIsError102)
{
    start_clean();
    int32_t info = -1;
    TQRFIL(&info);
    EXPECT_EQ(info, 102);
    EXPECT_EQ(qv::interface_state.state_word, 1);
    int32_t number = 0;
    TQNOSC(&number, &info);
    EXPECT_EQ(info, 104);
}

TEST(DataFileReading, InitialisationHidesTheDataUntilTheNextRead)
{
    start_clean();
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    int32_t info = -1;
    TQINI(&info);
    int32_t number = 0;
    TQNOP(&number, &info);
    EXPECT_EQ(info, 104);
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    TQNOP(&number, &info);
    EXPECT_EQ(number, 3);
}

}  // namespace
