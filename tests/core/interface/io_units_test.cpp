// The exported I/O routines: opening and closing files, writing a line, getting and setting units.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"
#include "support/messages.hpp"
#include "support/datafile.hpp"

namespace {

namespace fs = std::filesystem;

using qv::testing::file_contents;
using qv::testing::kept_line;

// The kept message without the trailing blanks of its lines.
std::string kept_message() { return kept_line(1) + kept_line(2) + kept_line(3); }

// A failed call is reported with the option's name, but the value is still returned. It is then
// normally -999, which matches no setting expected in these tests.
int32_t get_io(const char* option)
{
    int32_t value = -999;
    int32_t info = -1;
    TQGIO(option, static_cast<int64_t>(std::strlen(option)), &value, &info);
    EXPECT_EQ(info, 0) << option;
    return value;
}

// The code is returned unchecked because many tests expect a refusal such as 105, 106 or 201.
int32_t change_io(const char* option, int32_t value)
{
    int32_t info = -1;
    TQCIO(option, static_cast<int64_t>(std::strlen(option)), &value, &info);
    return info;
}

// The length comes from the string itself, so trailing blanks and an empty text (length 0) reach
// the routine exactly as the test wrote them.
int32_t write_string(const char* option, const std::string& text)
{
    int32_t info = -1;
    TQWSTR(option, static_cast<int64_t>(std::strlen(option)), text.data(),
           static_cast<int64_t>(text.size()), &info);
    return info;
}

// Unit connections and settings are global, so each test starts with all units closed, fresh
// defaults, ERROR set to 0 and an empty folder of its own.
class IoUnits : public testing::Test {
protected:
    void SetUp() override
    {
        qv::close_all_units();
        int32_t info = -1;
        TQINI(&info);
        ASSERT_EQ(info, 0);
        ASSERT_EQ(change_io("ERROR", 0), 0);  // keep messages off the console
        // Short, so that file names fit whole into one message line.
        dir_ = fs::temp_directory_path() / ("qv_iou_" + std::to_string(::getpid()));
        // The process number is the same for all tests of one run and can recur in a later run, so
        // leftovers are removed before the folder is made.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // Units are closed before the folder goes, so none stays connected to a deleted file.
        qv::close_all_units();
        fs::remove_all(dir_);
    }

    // Only builds the name. Tests rely on the file not existing until something creates it.
    std::string path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(IoUnits, SettingsAfterInitialisation)
{
    int32_t info = -1;
    // SetUp has changed ERROR to 0, so TQINI has to run again before the default of 6 can be seen.
    TQINI(&info);
    EXPECT_EQ(get_io("FILE"), 10);
    EXPECT_EQ(get_io("ERROR"), 6);
    EXPECT_EQ(get_io("LIST"), 6);
    EXPECT_EQ(get_io("PLOT"), 6);
    EXPECT_EQ(get_io("LANGUAGE"), 1);
}

TEST_F(IoUnits, RoutinesRefuseBeforeInitialisation)
{
    // SetUp has already initialised the interface, so the stage is put back by hand.
    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    int32_t value = -7;
    int32_t info = 0;
    // ERROR 0 does not keep this message quiet: a refusal for a missing TQINI sets the error unit
    // back to 6, so the output is captured.
    testing::internal::CaptureStdout();
    TQGIO("FILE", 4, &value, &info);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, 101);
    EXPECT_EQ(value, -7);
    EXPECT_NE(kept_message().find("\"TQGIO\""), std::string::npos) << kept_message();

    const int32_t unit = 30;
    testing::internal::CaptureStdout();
    // TQOPEN creates a missing file, so the absence of this one shows that the stage is checked
    // before the disk is touched.
    TQOPEN(path("never").c_str(), static_cast<int64_t>(path("never").size()), &unit, &info);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, 101);
    EXPECT_FALSE(fs::exists(path("never")));
}

TEST_F(IoUnits, ChangeSettingsWithTheirChecks)
{
    struct Case {
        const char* option;
        int32_t value;
        int32_t info;
        const char* setting;  // read back with TQGIO
        int32_t expected;     // the setting afterwards
    };
    // 11, 15 and 19 are refused with 105, while the neighbours 10 and 20 are taken, as is a
    // negative number. Languages 1 to 5 are bounded by the refused 0 and 6. "L" fits both LIST and
    // LANGUAGE and gives 201, "LA" is enough to decide, and "li" shows that case does not matter.
    // A refused value leaves the old setting.
    const Case cases[] = {
        {"FILE", 11, 105, "FILE", 10},
        {"LIST", 19, 105, "LIST", 6},
        {"PLOT", 15, 105, "PLOT", 6},
        {"LIST", 20, 0, "LIST", 20},
        {"LIST", 10, 0, "LIST", 10},
        {"FILE", -3, 0, "FILE", -3},
        {"LANGUAGE", 0, 106, "LANGUAGE", 1},
        {"LANGUAGE", 6, 106, "LANGUAGE", 1},
        {"LANGUAGE", 5, 0, "LANGUAGE", 5},
        {"L", 3, 201, "LANGUAGE", 1},
        {"LA", 3, 0, "LANGUAGE", 3},
        {"li", 21, 0, "LIST", 21},
    };
    for (const Case& c : cases) {
        int32_t info = -1;
        // Each case starts from the defaults, because the expected value after a refusal is the
        // default. TQINI also sets ERROR to 6 again, so it has to be silenced once more.
        TQINI(&info);
        ASSERT_EQ(change_io("ERROR", 0), 0);
        EXPECT_EQ(change_io(c.option, c.value), c.info) << c.option << " " << c.value;
        EXPECT_EQ(get_io(c.setting), c.expected) << c.option << " " << c.value;
    }
}

TEST_F(IoUnits, RefusedNumbersAppearInTheMessage)
{
    // The offending number is part of the kept text, so a caller can see which value was turned
    // down.
    EXPECT_EQ(change_io("FILE", 15), 105);
    EXPECT_NE(kept_message().find("(= 15)"), std::string::npos) << kept_message();
    EXPECT_EQ(change_io("LANGUAGE", 9), 106);
    EXPECT_NE(kept_message().find("(= 9)"), std::string::npos) << kept_message();
}

TEST_F(IoUnits, SilentErrorUnitStillKeepsTheMessage)
{
    testing::internal::CaptureStdout();
    // ERROR is 0 from SetUp: nothing may be printed, yet the code and the kept message must be the
    // same as with a real unit.
    const int32_t info = change_io("LANGUAGE", 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, 106);
    EXPECT_EQ(printed, "");
    EXPECT_NE(kept_message().find("language index"), std::string::npos) << kept_message();

    // With unit 6 the same refusal does print, which shows that the silence above came from the
    // unit setting.
    ASSERT_EQ(change_io("ERROR", 6), 0);
    testing::internal::CaptureStdout();
    change_io("LANGUAGE", 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("106"), std::string::npos);
}

TEST_F(IoUnits, OpenOldFailsOnAMissingFileAndUnknownCreatesIt)
{
    const std::string name = path("missing.dat");
    const int32_t unit = 25;
    int32_t info = -1;
    // TQOPNA and TQOPNB need an existing file and give 107 without one; only TQOPEN creates it.
    // The steps build on each other: the file TQOPEN makes is the one TQOPNA later finds.
    TQOPNA(name.c_str(), static_cast<int64_t>(name.size()), &unit, &info);
    EXPECT_EQ(info, 107);
    EXPECT_NE(kept_message().find(name), std::string::npos) << kept_message();
    // A failed open must not leave the unit half connected, since the same number is used again
    // below.
    EXPECT_FALSE(qv::unit_is_open(unit));

    TQOPNB(name.c_str(), static_cast<int64_t>(name.size()), &unit, &info);
    EXPECT_EQ(info, 107);

    // Trailing blanks are not part of the name.
    const std::string padded = name + "      ";
    TQOPEN(padded.c_str(), static_cast<int64_t>(padded.size()), &unit, &info);
    EXPECT_EQ(info, 0);
    // The check uses the unpadded name: had the blanks been kept, the file would exist under a
    // different one.
    EXPECT_TRUE(fs::exists(name));
    EXPECT_TRUE(qv::unit_is_open(unit));
    TQCLOS(&unit, &info);
    EXPECT_EQ(info, 0);
    EXPECT_FALSE(qv::unit_is_open(unit));
    EXPECT_TRUE(fs::exists(name));  // closing keeps the file

    TQOPNA(padded.c_str(), static_cast<int64_t>(padded.size()), &unit, &info);
    EXPECT_EQ(info, 0);
    TQCLOS(&unit, &info);
    TQCLOS(&unit, &info);  // a unit that is not connected closes quietly
    EXPECT_EQ(info, 0);
}

TEST_F(IoUnits, OpeningDoesNotChangeTheUnitSettings)
{
    const std::string name = path("listing.txt");
    const int32_t unit = 21;
    int32_t info = -1;
    // Connecting a unit and choosing it for output are separate steps. Unit 21 is open now, but
    // LIST stays 6 until TQCIO changes it.
    TQOPEN(name.c_str(), static_cast<int64_t>(name.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(get_io("LIST"), 6);
    EXPECT_EQ(get_io("FILE"), 10);
}

TEST_F(IoUnits, BinaryOpenGivesAnUnformattedUnit)
{
    const std::string name = path("data.bin");
    {
        std::ofstream out(name, std::ios::binary);
        // The count 9 is needed because the literal contains zero bytes; without it the string
        // would end after its first byte.
        out << std::string("\x01\0\0\0Q\x01\0\0\0", 9);
    }
    const int32_t unit = 10;
    int32_t info = -1;
    TQOPNB(name.c_str(), static_cast<int64_t>(name.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    char byte = 0;
    std::size_t length = 0;
    // The buffer has room for a single byte. Getting 'Q' shows that the four bytes on either side
    // of it in the file are not handed out as data.
    ASSERT_EQ(qv::read_unformatted_record(unit, &byte, 1, &length), qv::IoResult::ok);
    EXPECT_EQ(byte, 'Q');
}

TEST_F(IoUnits, WriteStringGoesToTheChosenUnit)
{
    const std::string name = path("capture.txt");
    const int32_t unit = 21;
    int32_t info = -1;
    TQOPEN(name.c_str(), static_cast<int64_t>(name.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(change_io("LIST", 21), 0);
    // Trailing blanks are dropped and one blank is put in front, so "hello world   " becomes "
    // hello world".
    EXPECT_EQ(write_string("LIST", "hello world   "), 0);
    // "L" is enough here, although TQCIO refuses it: this routine has no LANGUAGE option for it to
    // clash with.
    EXPECT_EQ(write_string("L", "    "), 0);  // all blank: a record of one blank
    EXPECT_EQ(write_string("LIST", ""), 0);
    // Closed before the file is read back, so the comparison does not depend on when the records
    // reach the disk.
    TQCLOS(&unit, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(file_contents(name), " hello world\n \n \n");

    ASSERT_EQ(change_io("ERROR", 6), 0);
    testing::internal::CaptureStdout();
    info = write_string("E", "to the console ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " to the console\n");
    EXPECT_EQ(info, 0);
}

TEST_F(IoUnits, WriteStringWithoutAUnitWritesNothing)
{
    // Unit 0 means no output: the line is dropped and the call still succeeds, unlike a numbered
    // unit that is not connected, which gives 109.
    ASSERT_EQ(change_io("LIST", 0), 0);
    testing::internal::CaptureStdout();
    const int32_t info = write_string("LIST", "not shown");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(info, 0);
    EXPECT_EQ(write_string("ERROR", "not shown either"), 0);  // ERROR is 0 here
}

TEST_F(IoUnits, WriteStringFailures)
{
    // TQCIO accepts a unit that is not open; the failure shows only when something is written to
    // it.
    ASSERT_EQ(change_io("LIST", 30), 0);  // unit 30 is not connected
    EXPECT_EQ(write_string("LIST", "lost"), 109);
    EXPECT_NE(kept_message().find("unit 30"), std::string::npos) << kept_message();
    // An option that matches nothing gets 201, the same code as an ambiguous one.
    EXPECT_EQ(write_string("X", "text"), 201);
}

// What is not a regular file is refused by every open with the open error, at once: a FIFO that no
// one writes (an open that waited for its writer would never return), and a folder. The unit stays
// unconnected and takes a regular file afterwards. Each open runs in a child process, which the
// test ends after a few seconds should the open wait, so a regression fails instead of hanging.
TEST_F(IoUnits, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    const std::string fifo = path("pipe.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = path("folder.dat");
    fs::create_directory(folder);
    const std::string regular = path("regular.dat");
    std::ofstream(regular) << "x\n";

    using Open = void (*)(const char*, int64_t, const int32_t*, int32_t*);
    const struct {
        const char* routine;
        Open open;
    } routines[] = {{"TQOPEN", TQOPEN}, {"TQOPNA", TQOPNA}, {"TQOPNB", TQOPNB}};
    // The child can report only through its exit status, which keeps eight bits. 200 and 201 fit
    // and differ from the expected 107, so a failure tells which check went wrong.
    constexpr int kNotConnectedAfterwards = 200;
    constexpr int kRegularRefused = 201;
    for (const auto& r : routines) {
        for (const std::string& name : {fifo, folder}) {
            SCOPED_TRACE(std::string(r.routine) + " " + name);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // Failures noted by the test framework in the child would be lost to the parent, so
            // the child uses exit codes alone. _exit leaves at once, without running exit handlers
            // or flushing output buffers copied from the parent.
            if (child == 0) {
                const int32_t unit = 25;
                int32_t info = -1;
                r.open(name.c_str(), static_cast<int64_t>(name.size()), &unit, &info);
                if (qv::unit_is_open(unit)) ::_exit(kNotConnectedAfterwards);
                int32_t after = -1;
                // The same unit number is used again, to show that the refused open left it free.
                r.open(regular.c_str(), static_cast<int64_t>(regular.size()), &unit, &after);
                if (after != 0 || !qv::unit_is_open(unit)) ::_exit(kRegularRefused);
                ::_exit(info);
            }
            int status = 0;
            pid_t done = 0;
            // waitpid with WNOHANG returns 0 while the child is still running, and its process
            // number once it has ended. 500 rounds of 20 ms make the 10 s.
            for (int waited = 0; waited < 500 && done == 0; ++waited) {  // 10 s at most
                done = ::waitpid(child, &status, WNOHANG);
                if (done == 0) ::usleep(20000);
            }
            // The child is killed and then waited for, so it does not linger as a zombie. The
            // status now describes the kill, so the checks below are skipped.
            if (done == 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                ADD_FAILURE() << "the open did not return";
                continue;
            }
            // The exit code has a meaning only after a normal exit; a child ended by a signal
            // stops the test here.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 107);
        }
    }
    // The message names the file, as for a missing one.
    const int32_t unit = 25;
    int32_t info = -1;
    // Repeated in the test's own process, because a message kept in a child is lost with it. The
    // folder is used, not the FIFO, so this call has no writer to wait for.
    TQOPEN(folder.c_str(), static_cast<int64_t>(folder.size()), &unit, &info);
    EXPECT_EQ(info, 107);
    EXPECT_NE(kept_message().find(folder), std::string::npos) << kept_message();
    EXPECT_TRUE(fs::is_directory(folder));
}

// A data-file is read from a unit whose number the ERROR and LIST units share: the messages, lines,
// settings listings and result tables sent there are refused, and the file keeps every byte.
struct SharedUnitCase {
    // Becomes the last part of the test's name, where the framework allows only letters, digits
    // and underscores.
    const char* id;
    bool binary;
};

// Takes over the set-up and clean-up of IoUnits and adds the parameter, so both file forms start
// from the same state.
class DataFileUnit : public IoUnits, public testing::WithParamInterface<SharedUnitCase> {};

TEST_P(DataFileUnit, IsNeverWrittenThroughTheErrorOrListUnit)
{
    const bool binary = GetParam().binary;
    const std::string name = path("data.dat");
    std::string bytes;
    if (binary) {
        bytes = std::string("\x01\0\0\0Q\x01\0\0\0", 9);
        std::ofstream(name, std::ios::binary) << bytes;
    } else {
        // A copy is used, so a write that slips through damages the temporary file and not the
        // shared test data.
        fs::copy_file(std::string(QV_TEST_DATA_DIR) + "/dissociating_gas.dat", name);
        bytes = file_contents(name);
    }
    const int32_t unit = 10;
    int32_t info = -1;
    (binary ? TQOPNB : TQOPNA)(name.c_str(), static_cast<int64_t>(name.size()), &unit, &info);
    ASSERT_EQ(info, 0);
    // Choosing the data-file's unit for output is accepted with 0; the protection acts later, at
    // each attempt to write.
    ASSERT_EQ(change_io("ERROR", unit), 0);
    ASSERT_EQ(change_io("LIST", unit), 0);

    EXPECT_EQ(change_io("LANGUAGE", 9), 106);  // its message cannot be printed, but is kept
    EXPECT_NE(kept_message().find("9"), std::string::npos) << kept_message();
    // The unit is connected, yet the answer is 109, the same as for one that is not.
    EXPECT_EQ(write_string("ERROR", "over the data"), 109);
    EXPECT_EQ(write_string("LIST", "over the data"), 109);
    if (!binary) {
        // No TQCIO call for FILE is needed, since unit 10 is its default. Only the text case goes
        // on to here, as the binary file holds just one tiny record.
        TQRFIL(&info);
        ASSERT_EQ(info, 0);  // read whole from its first record
        TQSHOW(&info);
        // The listing reports 102 where TQWSTR reports 109 for the same refused unit.
        EXPECT_EQ(info, 102);
        int32_t number = 0;
        const int32_t zero = 0;
        const int32_t one = 1;
        const double amount = 1.0;
        TQSETC("IA", 2, &zero, &one, &amount, &number, &info);
        // The condition must be accepted first, so that the 102 from TQCEL below cannot be put
        // down to a failed set-up.
        ASSERT_EQ(info, 0);
        const double vals[2] = {0.0, 0.0};
        TQCEL(" ", 1, &zero, &zero, vals, &info);
        EXPECT_EQ(info, 102);
    }
    TQCLOS(&unit, &info);
    ASSERT_EQ(info, 0);
    // The real proof: whatever codes the calls returned, the file must match the bytes taken
    // before it was opened.
    EXPECT_EQ(file_contents(name), bytes);
}

// Runs the test once per file form; the function turns each id into the name shown in the test
// report.
INSTANTIATE_TEST_SUITE_P(IoUnits, DataFileUnit,
                         testing::Values(SharedUnitCase{"ascii", false}, SharedUnitCase{"binary", true}),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
