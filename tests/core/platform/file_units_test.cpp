// Numbered file units: formatted and unformatted records, open statuses and the console.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/file_units.hpp"

namespace {

namespace fs = std::filesystem;
using qv::AccessForm;
using qv::IoResult;
using qv::OpenStatus;

// Drives the numbered file units through real files in a scratch directory and checks both the
// reported outcomes and the bytes left on disk. A test opens a unit, writes or reads records and
// closes it, while the fixture prepares and inspects the file with plain streams, so the unit code
// is not checked against itself. The table of connected units is shared by the whole process, so
// it is emptied before and after every test. Files are written only while no unit is connected to
// them.
class FileUnits : public testing::Test {
protected:
    void SetUp() override
    {
        // A connection left in the shared table by an earlier test would take up a place and could
        // hold a unit number this test uses.
        qv::close_all_units();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id together keep tests that run in parallel processes from
        // deleting each other's files.
        dir_ = fs::temp_directory_path() /
               ("qv_file_units_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        // A leftover directory would make opens with new_file fail. Removing a directory that does
        // not exist is not an error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // Units are closed before their files are deleted, so nothing is still waiting to be
        // written to a removed file.
        qv::close_all_units();
        fs::remove_all(dir_);
    }

    // Only builds the name and creates nothing, so it can also name a file in a directory that
    // does not exist.
    std::string path(const char* name) const { return (dir_ / name).string(); }

    void write_bytes(const std::string& file, const std::string& bytes) const
    {
        // Binary mode keeps CR, LF and Ctrl-Z as given. The stream truncates an existing file, so
        // one path serves many cases, and it is flushed on return, before a unit opens the file.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    std::string read_bytes(const std::string& file) const
    {
        // A file that cannot be opened gives an empty string, the same as an empty file.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Every record left on a formatted unit, then the outcome that ended the reading.
    std::vector<std::string> all_records(std::int32_t unit, IoResult* end)
    {
        std::vector<std::string> records;
        // Longer than any record in the cases; a longer one would come back cut to 64 characters.
        char buffer[64];
        std::size_t length = 0;
        for (;;) {
            // The loop has no other exit than a result that is not ok, and that result is handed
            // back so the caller can tell the end of the file from an error.
            const IoResult r = qv::read_record(unit, buffer, sizeof buffer, &length);
            if (r != IoResult::ok) {
                *end = r;
                return records;
            }
            // The length leaves out the blank padding, so records compare equal to the bare text.
            records.emplace_back(buffer, length);
        }
    }

    fs::path dir_;
};

// With a 12-character buffer, the first record is two short and padded, the second is empty, and
// the third is one too long and cut.
TEST_F(FileUnits, FormattedRecordsRoundTripBlankPaddedAndCut)
{
    const std::string file = path("text.txt");
    ASSERT_TRUE(qv::open_unit(20, file, OpenStatus::new_file, AccessForm::formatted));
    EXPECT_EQ(qv::write_record(20, "first line"), IoResult::ok);
    EXPECT_EQ(qv::write_record(20, ""), IoResult::ok);
    EXPECT_EQ(qv::write_record(20, "0123456789ABC"), IoResult::ok);
    ASSERT_TRUE(qv::close_unit(20));
    // The 13-character record is complete on disk: cutting happens on reading, not on writing.
    EXPECT_EQ(read_bytes(file), "first line\n\n0123456789ABC\n");

    ASSERT_TRUE(qv::open_unit(20, file, OpenStatus::old_file, AccessForm::formatted));
    char buffer[12];
    std::size_t length = 99;
    ASSERT_EQ(qv::read_record(20, buffer, sizeof buffer, &length), IoResult::ok);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "first line  ");
    EXPECT_EQ(length, 10u);
    ASSERT_EQ(qv::read_record(20, buffer, sizeof buffer, &length), IoResult::ok);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(12, ' '));
    // An empty line is a good record of length 0, which keeps it distinct from the end of the
    // file.
    EXPECT_EQ(length, 0u);
    ASSERT_EQ(qv::read_record(20, buffer, sizeof buffer, &length), IoResult::ok);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "0123456789AB");
    // The length is that of the part stored, 12 and not 13, so it does not reveal that the record
    // was cut.
    EXPECT_EQ(length, 12u);
    // The cut-off "C" is dropped with its line and does not turn up as a record of its own.
    EXPECT_EQ(qv::read_record(20, buffer, sizeof buffer, &length), IoResult::end_of_file);
    // Reading again at the end gives the same answer, so a caller may repeat the call.
    EXPECT_EQ(qv::read_record(20, buffer, sizeof buffer, &length), IoResult::end_of_file);
}

TEST_F(FileUnits, WindowsLineEndsAndEndOfFileMarkReadAsPlainLines)
{
    struct Case {
        // Converted to a string up to the first NUL, so a case cannot contain a NUL byte.
        const char* bytes;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"a b\nc\n", {"a b", "c"}},
        {"a b\r\nc\r\n", {"a b", "c"}},
        {"a b\r\nc\r\n\x1A", {"a b", "c"}},        // a last line of Ctrl-Z alone
        {"a b\r\nc\r\n\x1A\r\n", {"a b", "c"}},    // ... also when it has a line end
        {"a b\r\nc\x1A", {"a b", "c"}},            // Ctrl-Z ending the last line
        {"a b\nc", {"a b", "c"}},                  // a last line without line end
        {"a\x1A\nb\n", {"a\x1A", "b"}},            // Ctrl-Z inside the file is data
        {"x\ry\n", {"x\ry"}},                      // a CR not before the line end is data
        {"\r\n\r\n", {"", ""}},
        {"", {}},
    };
    const std::string file = path("lines.txt");
    for (const Case& c : cases) {
        write_bytes(file, c.bytes);
        ASSERT_TRUE(qv::open_unit(21, file, OpenStatus::old_file, AccessForm::formatted));
        // Starts as ok, a value all_records never stores, so an outcome that was not set would
        // fail the check below.
        IoResult end = IoResult::ok;
        EXPECT_EQ(all_records(21, &end), c.records) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(end, IoResult::end_of_file);
        ASSERT_TRUE(qv::close_unit(21));
    }
}

TEST_F(FileUnits, ReadErrorIsNotEndOfFile)
{
    char buffer[8];
    std::size_t length = 0;
    EXPECT_EQ(qv::read_record(33, buffer, sizeof buffer, &length), IoResult::error);  // not open
    // The console counts as connected but cannot be read, and this too is an error rather than an
    // end of file.
    EXPECT_EQ(qv::read_record(qv::kConsoleUnit, buffer, sizeof buffer, &length), IoResult::error);

    const std::string file = path("binary.dat");
    // The file is empty, so a reader that ignored the form would report end_of_file below instead
    // of error.
    write_bytes(file, "");
    ASSERT_TRUE(qv::open_unit(33, file, OpenStatus::old_file, AccessForm::unformatted));
    EXPECT_EQ(qv::read_record(33, buffer, sizeof buffer, &length), IoResult::error);  // wrong form
    EXPECT_EQ(qv::write_record(33, "text"), IoResult::error);
    // The refused calls leave the unit connected and usable in its proper form.
    EXPECT_EQ(qv::read_unformatted_record(33, buffer, sizeof buffer, &length),
              IoResult::end_of_file);
}

TEST_F(FileUnits, UnformattedRecordsRoundTrip)
{
    const std::string file = path("records.bin");
    // Unit numbers may be negative.
    ASSERT_TRUE(qv::open_unit(-4, file, OpenStatus::unknown, AccessForm::unformatted));
    const std::int32_t numbers[3] = {7, -2, 1 << 20};
    EXPECT_EQ(qv::write_unformatted_record(-4, numbers, sizeof numbers), IoResult::ok);
    // A null pointer is accepted with size 0. The record still takes 8 bytes on disk, two lengths
    // of zero.
    EXPECT_EQ(qv::write_unformatted_record(-4, nullptr, 0), IoResult::ok);
    EXPECT_EQ(qv::write_unformatted_record(-4, "AB", 2), IoResult::ok);
    ASSERT_TRUE(qv::close_unit(-4));
    // Frames are 4-byte little-endian lengths before and after each record.
    const std::string bytes = read_bytes(file);
    // The records take 8 + 12 = 20, 8 + 0 = 8 and 8 + 2 = 10 bytes, 38 in all.
    ASSERT_EQ(bytes.size(), 8u + 12u + 8u + 8u + 2u);
    // The explicit size is needed because a string built from the literal alone would stop at its
    // first zero byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x0C\0\0\0", 4));
    // The trailing length follows 4 + 12 bytes, so it starts at offset 16.
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x0C\0\0\0", 4));
    // The third record starts after 20 + 8 bytes.
    EXPECT_EQ(bytes.substr(28), std::string("\x02\0\0\0AB\x02\0\0\0", 10));

    ASSERT_TRUE(qv::open_unit(-4, file, OpenStatus::old_file, AccessForm::unformatted));
    // Holds 16 bytes for a 12-byte record: a shorter record is accepted and the length tells how
    // much is valid.
    std::int32_t back[4] = {};
    std::size_t length = 0;
    ASSERT_EQ(qv::read_unformatted_record(-4, back, sizeof back, &length), IoResult::ok);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(back[1], -2);
    EXPECT_EQ(back[2], 1 << 20);
    ASSERT_EQ(qv::read_unformatted_record(-4, back, sizeof back, &length), IoResult::ok);
    EXPECT_EQ(length, 0u);
    // Exactly the size of the record, which still fits; no terminator is added.
    char text[2] = {};
    ASSERT_EQ(qv::read_unformatted_record(-4, text, sizeof text, &length), IoResult::ok);
    EXPECT_EQ(std::string(text, 2), "AB");
    EXPECT_EQ(qv::read_unformatted_record(-4, text, sizeof text, &length), IoResult::end_of_file);
}

TEST_F(FileUnits, DamagedUnformattedRecordsAreErrors)
{
    const std::string file = path("damaged.bin");
    char buffer[16];
    std::size_t length = 0;
    struct Case {
        std::string bytes;
        const char* what;
    };
    // Each case breaks the frame at another place: inside the leading length, the data or the
    // trailing length, or by two lengths that disagree (4 and 5).
    const Case cases[] = {
        {std::string("\x04\0\0\0ABCD\x04\0\0", 11), "trailer cut short"},
        {std::string("\x04\0\0\0AB", 6), "record cut short"},
        {std::string("\x04\0", 2), "length cut short"},
        {std::string("\x04\0\0\0ABCD\x05\0\0\0", 12), "trailer differs"},
    };
    for (const Case& c : cases) {
        write_bytes(file, c.bytes);
        ASSERT_TRUE(qv::open_unit(12, file, OpenStatus::old_file, AccessForm::unformatted));
        // The end of the file counts as end_of_file only between records; once a record has begun,
        // even with 2 of its 4 length bytes, it is an error.
        EXPECT_EQ(qv::read_unformatted_record(12, buffer, sizeof buffer, &length), IoResult::error)
            << c.what;
        ASSERT_TRUE(qv::close_unit(12));
    }

    // A record too large for the buffer is refused, and the unit moves on to the next one.
    write_bytes(file, std::string("\x05\0\0\0ABCDE\x05\0\0\0\x01\0\0\0Z\x01\0\0\0", 22));
    ASSERT_TRUE(qv::open_unit(12, file, OpenStatus::old_file, AccessForm::unformatted));
    // The limit passed is 4, not the 16 bytes available, so the 5-byte record is one too long.
    // Unlike a formatted record it is not cut to fit.
    EXPECT_EQ(qv::read_unformatted_record(12, buffer, 4, &length), IoResult::error);
    // Reading the second record shows that the rest of the first one, trailing length included,
    // was skipped.
    ASSERT_EQ(qv::read_unformatted_record(12, buffer, 4, &length), IoResult::ok);
    EXPECT_EQ(buffer[0], 'Z');
}

TEST_F(FileUnits, OpenStatusesDecideWhetherTheFileMayExist)
{
    const std::string file = path("status.txt");
    EXPECT_FALSE(qv::open_unit(15, file, OpenStatus::old_file, AccessForm::formatted));
    EXPECT_FALSE(qv::unit_is_open(15));
    // A refused open must not leave an empty file behind.
    EXPECT_FALSE(fs::exists(file));

    ASSERT_TRUE(qv::open_unit(15, file, OpenStatus::new_file, AccessForm::formatted));
    EXPECT_TRUE(qv::unit_is_open(15));
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(qv::close_unit(15));
    EXPECT_FALSE(qv::unit_is_open(15));
    // Closing the unit left the file on disk, so new_file now refuses the same name.
    EXPECT_FALSE(qv::open_unit(15, file, OpenStatus::new_file, AccessForm::formatted));

    const std::string created = path("created.txt");
    ASSERT_TRUE(qv::open_unit(15, created, OpenStatus::unknown, AccessForm::formatted));
    EXPECT_TRUE(fs::exists(created));
    // The parent directory is missing, and opening does not create it.
    EXPECT_FALSE(qv::open_unit(15, path("missing/dir.txt"), OpenStatus::unknown,
                               AccessForm::formatted));
    EXPECT_FALSE(qv::open_unit(15, "", OpenStatus::unknown, AccessForm::formatted));
    EXPECT_TRUE(qv::close_unit(15));  // not connected: nothing to do
}

TEST_F(FileUnits, WritingReplacesWhatFollowsTheCurrentPosition)
{
    const std::string file = path("replace.txt");
    write_bytes(file, "1\n2\n3\n");
    ASSERT_TRUE(qv::open_unit(40, file, OpenStatus::unknown, AccessForm::formatted));
    // A record written at the start becomes the last one in the file, so all three old lines go.
    EXPECT_EQ(qv::write_record(40, "A"), IoResult::ok);
    ASSERT_TRUE(qv::close_unit(40));
    EXPECT_EQ(read_bytes(file), "A\n");

    write_bytes(file, "1\n2\n3\n");
    ASSERT_TRUE(qv::open_unit(40, file, OpenStatus::unknown, AccessForm::formatted));
    char buffer[4];
    std::size_t length = 0;
    ASSERT_EQ(qv::read_record(40, buffer, sizeof buffer, &length), IoResult::ok);
    // The write lands right after "1", the last record read, even if the reader has fetched more
    // of the file ahead of that point.
    EXPECT_EQ(qv::write_record(40, "X"), IoResult::ok);
    EXPECT_EQ(qv::write_record(40, "Y"), IoResult::ok);
    // After a write nothing follows the position, so the old "2" and "3" cannot be read any more.
    EXPECT_EQ(qv::read_record(40, buffer, sizeof buffer, &length), IoResult::end_of_file);
    ASSERT_TRUE(qv::close_unit(40));
    EXPECT_EQ(read_bytes(file), "1\nX\nY\n");
}

// A file that must exist is being read (a data-file): no record written to its unit, formatted
// or not, reaches it, and reading goes on where it stood.
TEST_F(FileUnits, OldFileIsNeverWritten)
{
    const std::string text = path("read.txt");
    write_bytes(text, "1\n2\n3\n");
    ASSERT_TRUE(qv::open_unit(41, text, OpenStatus::old_file, AccessForm::formatted));
    EXPECT_EQ(qv::write_record(41, "X"), IoResult::error);  // before any read
    char buffer[4];
    std::size_t length = 0;
    ASSERT_EQ(qv::read_record(41, buffer, sizeof buffer, &length), IoResult::ok);
    // The form that takes two pieces of text is refused like the form with one.
    EXPECT_EQ(qv::write_record(41, "Y", "Z"), IoResult::error);  // after a read
    // Neither refused write moved the position: the record after "1" is still "2".
    ASSERT_EQ(qv::read_record(41, buffer, sizeof buffer, &length), IoResult::ok);
    EXPECT_EQ(std::string(buffer, 1), "2");
    ASSERT_TRUE(qv::close_unit(41));
    EXPECT_EQ(read_bytes(text), "1\n2\n3\n");

    const std::string binary = path("read.bin");
    const std::string framed("\x01\0\0\0A\x01\0\0\0", 9);
    write_bytes(binary, framed);
    ASSERT_TRUE(qv::open_unit(42, binary, OpenStatus::old_file, AccessForm::unformatted));
    ASSERT_EQ(qv::read_unformatted_record(42, buffer, sizeof buffer, &length), IoResult::ok);
    // The unit now stands at the end of the file, where a record let through would be appended and
    // show up in the comparison below.
    EXPECT_EQ(qv::write_unformatted_record(42, "B", 1), IoResult::error);
    ASSERT_TRUE(qv::close_unit(42));
    EXPECT_EQ(read_bytes(binary), framed);
}

TEST_F(FileUnits, ReopeningAUnitClosesItsFormerFile)
{
    const std::string first = path("first.txt");
    const std::string second = path("second.txt");
    ASSERT_TRUE(qv::open_unit(50, first, OpenStatus::unknown, AccessForm::formatted));
    EXPECT_EQ(qv::write_record(50, "one"), IoResult::ok);
    // No close_unit comes before this: the open itself has to end the first connection.
    ASSERT_TRUE(qv::open_unit(50, second, OpenStatus::unknown, AccessForm::formatted));
    EXPECT_EQ(read_bytes(first), "one\n");  // flushed by the close
    EXPECT_EQ(qv::write_record(50, "two"), IoResult::ok);
    ASSERT_TRUE(qv::close_unit(50));
    EXPECT_EQ(read_bytes(second), "two\n");
}

TEST_F(FileUnits, TheTableHoldsAFixedNumberOfConnections)
{
    // All kMaxOpenUnits places can be filled although the console is connected, so the console
    // does not use one of them.
    for (int k = 0; k < qv::kMaxOpenUnits; ++k) {
        const std::string name = "u" + std::to_string(k);
        ASSERT_TRUE(qv::open_unit(1000 + k, path(name.c_str()), OpenStatus::unknown,
                                  AccessForm::formatted))
            << k;
    }
    EXPECT_FALSE(qv::open_unit(5000, path("extra"), OpenStatus::unknown, AccessForm::formatted));
    // Reconnecting a unit reuses its own place.
    EXPECT_TRUE(qv::open_unit(1000, path("again"), OpenStatus::unknown, AccessForm::formatted));
    // Freeing one place lets the same open that was refused above succeed, so the refusal was for
    // lack of room.
    ASSERT_TRUE(qv::close_unit(1001));
    EXPECT_TRUE(qv::open_unit(5000, path("extra"), OpenStatus::unknown, AccessForm::formatted));
    qv::close_all_units();
    EXPECT_FALSE(qv::unit_is_open(1000));
    // Closing all units leaves the console connected.
    EXPECT_TRUE(qv::unit_is_open(qv::kConsoleUnit));
}

TEST_F(FileUnits, ConsoleIsAlwaysConnected)
{
    EXPECT_TRUE(qv::unit_is_open(qv::kConsoleUnit));
    testing::internal::CaptureStdout();
    // The result is kept and checked after the capture ends, because a failure message printed
    // meanwhile would be captured too.
    const IoResult r = qv::write_record(qv::kConsoleUnit, "to the console");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, IoResult::ok);
    EXPECT_EQ(printed, "to the console\n");
    // Closing the console reports success but has no effect, as the next line shows.
    EXPECT_TRUE(qv::close_unit(qv::kConsoleUnit));
    EXPECT_TRUE(qv::unit_is_open(qv::kConsoleUnit));
    // Writing to a unit that was never opened does not connect it to a file.
    EXPECT_EQ(qv::write_record(7, "nowhere"), IoResult::error);
}

}  // namespace
