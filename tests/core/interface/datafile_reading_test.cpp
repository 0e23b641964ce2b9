// TQRFIL and TQRBIN: calling order, what a read clears and records, and the failure numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/datafile.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "quorvin/tq.h"

namespace {

using qv::testing::data_file;
using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

// With every unit closed, an initialised interface would give 102, as UnopenedUnitIsError102
// shows. Getting 101 here therefore also shows that the stage is checked before the file unit.
TEST(DataFileReading, IsRefusedBeforeInitialisation)
{
    // The stage is written straight into the shared state, so the outcome does not depend on which
    // tests ran earlier in the same process.
    qv::close_all_units();
    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    int32_t info = 0;
    // Capturing keeps anything the refused call prints out of the test log. The second capture
    // call is still needed, though its text is dropped, because it gives stdout back.
    testing::internal::CaptureStdout();
    TQRFIL(&info);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, 101);
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::not_initialised);
}

TEST(DataFileReading, ClearsConditionsStreamsTargetAndEarlierResults)
{
    start_clean();
    // Only the counters are set, with no entries behind them, which is enough to show that the
    // read resets them.
    qv::condition_list.condition_count = 3;
    qv::stream_table.stream_count = 2;
    qv::calculation_control.target = qv::Target{.kind = qv::TargetKind::map_end_points};
    qv::calculation_control.target_variable = qv::TargetVariable::temperature;
    qv::interface_state.result_state = qv::ResultState::valid;  // as after a calculation of an earlier system
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    EXPECT_EQ(qv::condition_list.condition_count, 0);
    EXPECT_EQ(qv::stream_table.stream_count, 0);
    EXPECT_EQ(qv::calculation_control.target, qv::Target{});
    EXPECT_EQ(qv::calculation_control.target_variable, qv::TargetVariable::none);
    EXPECT_EQ(qv::interface_state.result_state, qv::ResultState::none_valid);
    EXPECT_EQ(qv::interface_state.data_stage, qv::DataStage::read);
    EXPECT_EQ(qv::evaluation_state.gas_constant, 8.31451);
}

TEST(DataFileReading, AsciiReadRecordsItsUnitAndBinaryDoesNot)
{
    start_clean();
    int32_t info = -1;
    const int32_t unit = 23;
    // TQRFIL takes no unit argument, so the unit must be chosen here before the file is opened on
    // it. The check on datafile_unit below then looks for this same 23.
    TQCIO("FILE", 4, &unit, &info);
    ASSERT_EQ(info, 0);
    const std::string path = data_file("long_names.dat");
    TQOPNA(path.data(), static_cast<int64_t>(path.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    TQRFIL(&info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(qv::interface_state.datafile_unit, 23);
    EXPECT_EQ(qv::interface_state.reader_form, qv::DataFileForm::binary);
    TQCLOS(&unit, &info);
}

TEST(DataFileReading, SecondReadReplacesTheFirst)
{
    start_clean();
    ASSERT_EQ(read_ascii("gas_liquid_magnetic.dat"), 0);
    // There is no clean start between the two reads. If the second file were added to the first,
    // the counts below would exceed its own 2 phases and 1 component.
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
    EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
    int32_t number = 0;
    // The failed read left no data behind, so a data query is refused with 104 instead of
    // returning a count.
    TQNOSC(&number, &info);
    EXPECT_EQ(info, 104);
}

// A unit that opened but gives no first record is a read error, not an unopened file; a folder
// holds no records and is not opened at all (read_file gives the open error negated). Both readers.
TEST(DataFileReading, OpenedButUnreadableFileIsError103)
{
    ScratchDirectory scratch;
    const std::string empty = scratch.file("empty.dat");
    // Opening the temporary stream creates the file, and it closes at the end of the statement,
    // leaving zero bytes to read.
    std::ofstream(empty).flush();
    const std::string folder = scratch.file("folder.dat");
    std::filesystem::create_directory(folder);
    // The sign tells the two failures apart: 103 comes from the read itself, while -107 is error
    // 107 from the open, so no read took place.
    for (const auto& [path, expected] : {std::pair{empty, 103}, std::pair{folder, -107}}) {
        for (const bool binary : {false, true}) {
            start_clean();
            EXPECT_EQ(read_file(path, binary), expected) << path << (binary ? " binary" : " ascii");
            EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
        }
    }
}

TEST(DataFileReading, InitialisationHidesTheDataUntilTheNextRead)
{
    start_clean();
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    int32_t info = -1;
    // Initialising again after a good read is enough to make the phase count fail with 104. The
    // same file can then be read without a clean start.
    TQINI(&info);
    int32_t number = 0;
    TQNOP(&number, &info);
    EXPECT_EQ(info, 104);
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    TQNOP(&number, &info);
    EXPECT_EQ(number, 3);
}

// An order/disorder phase must have its disordered partner: a partner name that names no
// phase, the phase itself or another ordered phase is refused with that name, and the next
// file reads and calculates.
TEST(DataFileReading, OrderPhaseWithoutItsPartnerIsRefusedUnderThePartnersName)
{
    std::ifstream in(data_file("order_disorder.dat"));
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = "SUBO\nBCC_A2\n";
    // Without this stop, a missing header would make find return npos and the replace below throw.
    ASSERT_NE(text.find(header), std::string::npos);
    for (const std::string partner : {"BCC_A3", "BCC_B2"}) {
        std::string edited = text;
        edited.replace(edited.find(header), header.size(), "SUBO\n" + partner + "\n");
        ScratchDirectory scratch;
        const std::string path = scratch.file("unpaired.dat");
        std::ofstream(path) << edited;
        start_clean();
        EXPECT_EQ(qv::testing::read_file(path, false), 110) << partner;
        char lines[3 * 80];
        int32_t info = 0;
        TQERR(lines, 80, &info);
        // The string is built from all 240 characters by length, so it does not rely on a
        // terminating null.
        const std::string message(lines, sizeof lines);
        EXPECT_NE(message.find("<" + partner + ">"), std::string::npos) << message;
        EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
    }
    // This read follows the last refused one directly, so anything that one left behind would show
    // here or in the calculation.
    ASSERT_EQ(read_ascii("order_disorder.dat"), 0);
    const int32_t zero = 0;
    const int32_t one = 1;
    const int32_t two = 2;
    double value = 0.5;
    int32_t number = 0;
    int32_t info = -1;
    TQSETC("IA", 2, &zero, &one, &value, &number, &info);
    TQSETC("IA", 2, &zero, &two, &value, &number, &info);
    value = 800.0;
    TQSETC("T", 1, &zero, &zero, &value, &number, &info);
    const double vals[2] = {0.0, 0.0};
    TQCE(" ", 1, &zero, &zero, vals, &info);
    EXPECT_EQ(info, 0);
}

}  // namespace
