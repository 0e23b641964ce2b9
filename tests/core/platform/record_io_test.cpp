// Read statements of data-files (free-format and unformatted) and fixed-format field parsers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include "platform/file_units.hpp"
#include "platform/number_edit.hpp"
#include "platform/record_io.hpp"

namespace {

namespace fs = std::filesystem;
using qv::AccessForm;
using qv::IoResult;
using qv::OpenStatus;
using qv::ReadStatement;

// Checks how data-files are read, item by item through ReadStatement and column by column through
// the fixed-field parsers. The statement tests write bytes to a scratch file, connect it to this
// one unit and take items in order. Each ReadStatement starts on a new record, and its second
// argument is true for unformatted files and false for free-format text. The inner blocks
// therefore mark where one statement ends and the next begins. The parser tests at the end need no
// file.
constexpr std::int32_t kUnit = 10;

// Gives each test an empty directory and an empty unit table, both cleared again afterwards
// because the table outlives the test.
class RecordIo : public testing::Test {
protected:
    void SetUp() override
    {
        qv::close_all_units();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Different tests and processes get different directories, so parallel runs do not share
        // the data file.
        dir_ = fs::temp_directory_path() /
               ("qv_record_io_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        qv::close_all_units();
        fs::remove_all(dir_);
    }

    // Writes `bytes` to a fresh file and connects it to kUnit.
    void open_with(const std::string& bytes, AccessForm form)
    {
        // Tests call this repeatedly with the same path, so the former connection has to end
        // before the file is overwritten.
        qv::close_all_units();
        const std::string file = (dir_ / "data").string();
        {
            // The inner block closes the stream, and so flushes it, before the unit opens the
            // file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        // A failed assertion here leaves only this helper; the calling test goes on and fails at
        // its own reads.
        ASSERT_TRUE(qv::open_unit(kUnit, file, OpenStatus::old_file, form));
    }

    fs::path dir_;
};

std::string text_item(ReadStatement& s, std::size_t width)
{
    // Question marks make missing blank padding visible. The field has no terminator, so its width
    // is passed along.
    std::string field(width, '?');
    EXPECT_EQ(s.text(field.data(), width), IoResult::ok);
    return field;
}

TEST_F(RecordIo, StatementSpansLinesAndDiscardsTheRestOfItsLastLine)
{
    // Blanks, tabs, commas and line ends all separate items. The comma after 4 is followed by a
    // line end, and the next item is still the quoted text, not an empty one.
    open_with("  1, 2.5D+03\n"
              "\t-3.0e-2  4,\n"
              "'a b' x 7  99 extra\n"
              "next 5\n",
              AccessForm::formatted);
    {
        ReadStatement s(kUnit, false);
        std::int32_t i = 0;
        double r = 0.0;
        ASSERT_EQ(s.integer(&i), IoResult::ok);
        EXPECT_EQ(i, 1);
        ASSERT_EQ(s.real(&r), IoResult::ok);
        EXPECT_EQ(r, 2500.0);
        ASSERT_EQ(s.real(&r), IoResult::ok);
        EXPECT_EQ(r, -0.03);
        ASSERT_EQ(s.integer(&i), IoResult::ok);
        EXPECT_EQ(i, 4);
        // The quotes are removed, the blank inside is kept, and the three characters are padded to
        // five.
        EXPECT_EQ(text_item(s, 5), "a b  ");
        EXPECT_EQ(text_item(s, 3), "x  ");
        ASSERT_EQ(s.integer(&i), IoResult::ok);
        EXPECT_EQ(i, 7);
        EXPECT_EQ(s.status(), IoResult::ok);
    }
    {
        ReadStatement s(kUnit, false);  // "99 extra" is gone
        EXPECT_EQ(text_item(s, 6), "next  ");
        std::int32_t i = 0;
        ASSERT_EQ(s.integer(&i), IoResult::ok);
        EXPECT_EQ(i, 5);
    }
    ReadStatement s(kUnit, false);
    std::int32_t i = 0;
    EXPECT_EQ(s.integer(&i), IoResult::end_of_file);
    // The status repeats the outcome of the item that failed.
    EXPECT_EQ(s.status(), IoResult::end_of_file);
}

TEST_F(RecordIo, RealItemsTakeEveryExponentForm)
{
    struct Case {
        const char* text;
        double value;
    };
    // The exponent letter may be D or E in either case, or be left out before a sign, so 1.0+05 is
    // 1e5. A value too small for a double, 1e-400, becomes 0 and is not refused.
    const Case cases[] = {
        {"1.5D+03", 1500.0}, {"1.5d3", 1500.0},  {"-2.5E-3", -0.0025}, {"+3", 3.0},
        {"5.", 5.0},         {"-.5", -0.5},      {"1.0+05", 1e5},      {"1.0-05", 1e-5},
        {"7E2", 700.0},      {"0.1", 0.1},       {"298.15", 298.15},   {"1e-400", 0.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const Case& c : cases) {
        open_with(std::string(c.text) + "\n", AccessForm::formatted);
        ReadStatement s(kUnit, false);
        // No case has the value -1, so a result that was never stored would be noticed.
        double r = -1.0;
        ASSERT_EQ(s.real(&r), IoResult::ok) << c.text;
        EXPECT_EQ(r, c.value) << c.text;  // correctly rounded, so exactly the literal
    }
}

TEST_F(RecordIo, MalformedItemsAreErrorsThatStick)
{
    // 1E3 is refused even though it is a whole number, 2147483648 is one above the 32-bit maximum,
    // and a quoted 7 is text.
    const char* const integer_refusals[] = {"1.5", "1E3", "12a", "2147483648", "-", "'7'"};
    for (const char* text : integer_refusals) {
        // The 8 that follows is a valid integer: without the sticking failure the second call
        // could succeed.
        open_with(std::string(text) + " 8\n", AccessForm::formatted);
        ReadStatement s(kUnit, false);
        std::int32_t i = 0;
        EXPECT_EQ(s.integer(&i), IoResult::error) << text;
        EXPECT_EQ(s.integer(&i), IoResult::error) << "the failure sticks after " << text;
        EXPECT_EQ(s.status(), IoResult::error);
    }
    // A number needs at least one digit, also after an exponent letter. 1e999 is too large and is
    // refused rather than turned into infinity.
    const char* const real_refusals[] = {"1.5E", "abc", "1.2.3", "1e999", "--1", "."};
    for (const char* text : real_refusals) {
        open_with(std::string(text) + "\n", AccessForm::formatted);
        ReadStatement s(kUnit, false);
        double r = 0.0;
        EXPECT_EQ(s.real(&r), IoResult::error) << text;
    }
    open_with("'open quote\n", AccessForm::formatted);
    ReadStatement s(kUnit, false);
    char field[4];
    // A quoted item must be closed; here the line and the file end first.
    EXPECT_EQ(s.text(field, sizeof field), IoResult::error);
}

TEST_F(RecordIo, EndOfFileInsideAStatement)
{
    open_with("1 2\n", AccessForm::formatted);
    ReadStatement s(kUnit, false);
    std::int32_t i = 0;
    EXPECT_EQ(s.integer(&i), IoResult::ok);
    EXPECT_EQ(s.integer(&i), IoResult::ok);
    // The statement looks for a further line when its line is used up, and there is none.
    EXPECT_EQ(s.integer(&i), IoResult::end_of_file);
    // The failed read leaves the variable as the second item set it.
    EXPECT_EQ(i, 2);
}

TEST_F(RecordIo, QuotedTextKeepsBlanksCommasAndDoubledQuotes)
{
    // Either kind of quote may enclose a text, a comma inside is not a separator, and a doubled
    // quote stands for one.
    open_with("\"GAS, ideal\" 'it''s' ABCDEFGH\n", AccessForm::formatted);
    ReadStatement s(kUnit, false);
    EXPECT_EQ(text_item(s, 12), "GAS, ideal  ");
    EXPECT_EQ(text_item(s, 5), "it's ");
    EXPECT_EQ(text_item(s, 4), "ABCD");  // cut to the field
}

TEST_F(RecordIo, WindowsFileReadsTheSameAsUnixFile)
{
    const std::string unix_text = "2 3\n1.5D0, -2\n'Fe' 4\n";
    const std::string windows_text = "2 3\r\n1.5D0, -2\r\n'Fe' 4\r\n\x1A";
    // Ctrl-Z directly follows the last digit. Left in place, it would make the item a malformed
    // integer like "12a".
    const std::string windows_last = "2 3\r\n1.5D0, -2\r\n'Fe' 4\x1A";
    for (const std::string& bytes : {unix_text, windows_text, windows_last}) {
        open_with(bytes, AccessForm::formatted);
        std::int32_t a = 0, b = 0, c = 0, d = 0;
        double x = 0.0;
        {
            ReadStatement s(kUnit, false);
            ASSERT_EQ(s.integer(&a), IoResult::ok);
            ASSERT_EQ(s.integer(&b), IoResult::ok);
        }
        {
            ReadStatement s(kUnit, false);
            ASSERT_EQ(s.real(&x), IoResult::ok);
            ASSERT_EQ(s.integer(&c), IoResult::ok);
        }
        {
            ReadStatement s(kUnit, false);
            EXPECT_EQ(text_item(s, 3), "Fe ");
            ASSERT_EQ(s.integer(&d), IoResult::ok);
        }
        EXPECT_EQ(a, 2);
        EXPECT_EQ(b, 3);
        EXPECT_EQ(x, 1.5);
        EXPECT_EQ(c, -2);
        EXPECT_EQ(d, 4);
        ReadStatement end(kUnit, false);
        std::int32_t e = 0;
        // A closing Ctrl-Z must not count as an item, which would give an error here.
        EXPECT_EQ(end.integer(&e), IoResult::end_of_file);
    }
}

TEST_F(RecordIo, OverlongLineIsAnErrorNotSilentLoss)
{
    // The digit lies beyond the longest line allowed. If the line were just cut, only blanks would
    // remain and the statement would report end_of_file, hiding the lost item.
    open_with(std::string(qv::kMaxFreeRecordLength + 5, ' ') + "1\n", AccessForm::formatted);
    ReadStatement s(kUnit, false);
    std::int32_t i = 0;
    EXPECT_EQ(s.integer(&i), IoResult::error);
}

// Bytes of an unformatted record, built by hand so the test does not share the reader's code.
std::string framed(const std::string& payload)
{
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string frame;
    // Lowest byte first: the 20-byte payload below gives the bytes 14 00 00 00 in hexadecimal.
    for (int k = 0; k < 4; ++k) frame += static_cast<char>((n >> (8 * k)) & 0xFF);
    return frame + payload + frame;
}

TEST_F(RecordIo, BinaryStatementReadsOneRecord)
{
    // 7, -2, 1.5 (0x3FF8000000000000), "AB  "; then a second record holding 9.
    const std::string first = std::string("\x07\0\0\0", 4) + std::string("\xFE\xFF\xFF\xFF", 4) +
                              std::string("\0\0\0\0\0\0\xF8\x3F", 8) + "AB  ";
    // The first record holds 4 + 4 + 8 + 4 = 20 bytes, the second 4.
    open_with(framed(first) + framed(std::string("\x09\0\0\0", 4)), AccessForm::unformatted);
    {
        ReadStatement s(kUnit, true);
        std::int32_t i = 0;
        double r = 0.0;
        ASSERT_EQ(s.integer(&i), IoResult::ok);
        EXPECT_EQ(i, 7);
        ASSERT_EQ(s.integer(&i), IoResult::ok);
        EXPECT_EQ(i, -2);
        ASSERT_EQ(s.real(&r), IoResult::ok);
        EXPECT_EQ(r, 1.5);
        EXPECT_EQ(text_item(s, 4), "AB  ");
        // All 20 bytes are used up. This is an error and not end_of_file, and the statement does
        // not go on to the record that follows.
        EXPECT_EQ(s.integer(&i), IoResult::error);  // past the end of the record
    }
    {
        ReadStatement s(kUnit, true);  // one statement never reads into the next record
        std::int32_t i = 0;
        // The error above belonged to its statement, so the unit can still be read.
        ASSERT_EQ(s.integer(&i), IoResult::ok);
        EXPECT_EQ(i, 9);
    }
    ReadStatement s(kUnit, true);
    // The outcome is known before any item is asked for, so the record is fetched when the
    // statement is made.
    EXPECT_EQ(s.status(), IoResult::end_of_file);
    std::int32_t i = 0;
    EXPECT_EQ(s.integer(&i), IoResult::end_of_file);
}

TEST_F(RecordIo, BinaryRoundTripThroughTheUnitWriter)
{
    const std::string file = (dir_ / "round.bin").string();
    ASSERT_TRUE(qv::open_unit(kUnit, file, OpenStatus::new_file, AccessForm::unformatted));
    // Four bytes for the integer and eight for the double, without the gap a struct could have
    // between them.
    unsigned char record[12];
    const std::int32_t n = -123456;
    const double v = -2.718281828459045;
    std::memcpy(record, &n, 4);  // the test machine is little-endian, as the file format
    std::memcpy(record + 4, &v, 8);
    ASSERT_EQ(qv::write_unformatted_record(kUnit, record, sizeof record), IoResult::ok);
    ASSERT_TRUE(qv::close_unit(kUnit));

    ASSERT_TRUE(qv::open_unit(kUnit, file, OpenStatus::old_file, AccessForm::unformatted));
    ReadStatement s(kUnit, true);
    std::int32_t m = 0;
    double w = 0.0;
    ASSERT_EQ(s.integer(&m), IoResult::ok);
    ASSERT_EQ(s.real(&w), IoResult::ok);
    EXPECT_EQ(m, n);
    // Exact equality is right here because the bits are stored and read back without conversion to
    // text.
    EXPECT_EQ(w, v);
}

TEST_F(RecordIo, TruncatedBinaryFileIsAReadError)
{
    // The whole frame is 4 + 8 + 4 = 16 bytes. Without the last three, the payload is complete but
    // only one byte of the trailing length is left.
    const std::string whole = framed(std::string(8, '\x01'));
    open_with(whole.substr(0, whole.size() - 3), AccessForm::unformatted);
    ReadStatement s(kUnit, true);
    EXPECT_EQ(s.status(), IoResult::error);
    double r = 0.0;
    // Although all eight bytes of the number are present, nothing is handed out from a damaged
    // record.
    EXPECT_EQ(s.real(&r), IoResult::error);
}

TEST(RecordIoFixedFields, IntegerFields)
{
    struct Case {
        const char* field;
        bool ok;
        std::int32_t value;
    };
    // Blanks are ignored wherever they stand, so " - 1 2" is -12, and a blank or empty field is 0.
    // A sign without digits is refused all the same.
    const Case cases[] = {
        {"   12", true, 12},       {" - 1 2", true, -12},       {"     ", true, 0},
        {"", true, 0},             {"+7", true, 7},             {"-2147483648", true, INT32_MIN},
        {"1.5", false, 0},         {"12a", false, 0},           {"2147483648", false, 0},
        {"  -  ", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t v = -99;
        EXPECT_EQ(qv::parse_integer_field(c.field, &v), c.ok) << '"' << c.field << '"';
        // The value is compared only for accepted fields, so the test does not fix what a refused
        // field leaves behind.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << '"' << c.field << '"';
        }
    }
}

TEST(RecordIoFixedFields, RealFields)
{
    struct Case {
        const char* field;
        int decimals;
        bool ok;
        double value;
    };
    // Without a point, the decimals argument places one: 12345 with 2 gives 123.45. In 12E1 the
    // digits first become 0.12 and the exponent then makes 1.2. Trailing blanks do not count as
    // zeros.
    const Case cases[] = {
        {"  12345", 2, true, 123.45},   // implied point two digits from the right
        {"    5", 3, true, 0.005},
        {"  1.5", 2, true, 1.5},        // an explicit point wins
        {"     ", 3, true, 0.0},
        {" -1 5", 1, true, -1.5},       // blanks inside are ignored
        {"12E1", 2, true, 1.2},         // the implied point comes before the exponent
        {"1.0+05", 0, true, 1e5},
        {"1.5D-3", 6, true, 0.0015},
        {" 2.5000    ", 5, true, 2.5},
        {"-0.12346E+06", 5, true, -123460.0},
        {"abc", 2, false, 0.0},
        {"1.5E", 2, false, 0.0},
        {"1.5 x", 2, false, 0.0},
    };
    for (const Case& c : cases) {
        double v = -99.0;
        EXPECT_EQ(qv::parse_real_field(c.field, c.decimals, &v), c.ok) << '"' << c.field << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << '"' << c.field << '"';
        }
    }
}

TEST(RecordIoFixedFields, GeneralFieldsReadBackWhatTheEditorWrote)
{
    // In nine digits, 1.5e-5 and 6.02214076e23 are written with an exponent and the others in
    // fixed form, so both ways are read back.
    const double values[] = {0.0, 2.5, -0.5, 12345.4, -123456.0, 1.5e-5, -298.15, 6.02214076e23};
    for (const double v : values) {
        char field[15];
        qv::edit_general(field, 15, 9, v, qv::GeneralZero::fixed_form);
        double back = -1.0;
        // The field has no terminator, so its length must be given. The 9 has no effect because
        // the written field contains a point.
        ASSERT_TRUE(qv::parse_real_field(std::string_view(field, 15), 9, &back))
            << std::string(field, 15);
        // The tolerance is relative, so for 0.0 it is zero and the value must come back exactly.
        EXPECT_NEAR(back, v, std::abs(v) * 1e-9) << std::string(field, 15);
    }
}

}  // namespace
