// The error reporter: assembled messages, their printing, TQERR, TQCPRT and format_integer.
#include "messages/error_reporter.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "messages/message_buffer.hpp"
#include "platform/capacities.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// The values must stay consecutive from 1 to 5, because the test of numbers 701 and 702 loops from
// kEnglish to kFinnish by adding one.
constexpr int kEnglish = 1, kGerman = 2, kFrench = 3, kSwedish = 4, kFinnish = 5;

// Brings text to the full width of a stored line, so comparisons count trailing blanks as well.
// The default 77 is the width of a kept message line; the working line needs 156. A text longer
// than the width is cut by resize, so an expected text must not exceed it.
std::string padded(std::string_view text, std::size_t width = 77)
{
    std::string s(text);
    s.resize(width, ' ');
    return s;
}

// Lines count from 1: 1 to 3 hold the finished message, 4 to 10 what remains of the staged texts.
// The result is an owned copy, so a test can keep it while a later report overwrites the buffer.
std::string kept_line(int k) { return std::string(message_buffer.lines[k].view()); }

std::string work_line() { return std::string(text_line_buffer.line.view()); }

// The reporter works through global state: settings, routine name, message buffer and work line.
// The fixture therefore initialises before and after each test, so that a language, unit or stage
// set by one test does not reach the next.
class ErrorReporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::int32_t info = -1;
        TQINI(&info);
        close_all_units();
        // Set after TQINI, so that nothing the initialisation does to the settings can undo it.
        // The same order holds for the routine name below.
        io_settings.error_unit = 0;  // quiet unless a test prints
        // The kClosing constants quote this name, so the message table holds only while it is
        // TQCIO. Tests that need another name assign it themselves before reporting.
        report_context.routine_name.assign("TQCIO");
    }
    void TearDown() override
    {
        // Units go first, so a log left open by a failed ASSERT is closed before the library is
        // initialised again.
        close_all_units();
        std::int32_t info = -1;
        TQINI(&info);
    }

    // Reports with the given language selected and returns INFO.
    std::int32_t report(int language, std::int32_t number, std::string_view insert,
                        std::int32_t insert_length, std::int32_t value)
    {
        // The language is passed through the global setting, not as an argument, and it stays
        // selected after the return. Tests rely on this when they check that a report leaves the
        // setting alone.
        io_settings.language = language;
        // Starts at -1, which is no error number used here, so a report that failed to set INFO
        // would show up in the returned value.
        std::int32_t info = -1;
        report_error(number, insert, insert_length, value, &info);
        return info;
    }
};

// One row of the message table: the arguments of a report and the three lines it must leave. The
// lines are given without trailing blanks; the test pads them to 77 columns.
struct MessageCase {
    // Becomes the suffix of the test name, so it must be unique in the table and consist of
    // letters, digits and underscores, as GoogleTest requires.
    const char* id;
    int language;
    std::int32_t number;
    std::string_view insert;
    // Counts the characters taken from the insert and may be less than its size: "XYZ   " with
    // length 2 yields <XY>. A leading blank counts too, so " FE2O3" has length 6.
    std::int32_t insert_length;
    std::int32_t value;
    std::string_view line1, line2, line3;  // unpadded
};

constexpr std::string_view kClosingEn = "The error appeared after a call of \"TQCIO\"";
constexpr std::string_view kClosingDe = "Der Fehler ist nach einem Aufruf von \"TQCIO\" aufgetreten";
constexpr std::string_view kClosingFr = "L'erreur est apparue apres un appel de la sous-routine \"TQCIO\"";
constexpr std::string_view kClosingSv = "Felet upptraedde efter det att \"TQCIO\" anropats";
constexpr std::string_view kClosingFi = "Virhe tapahtui seuraavan aliohjelmakutsun jalkeen \"TQCIO\"";

const std::string kLongOption(70, 'A');
const std::string kLongName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0";  // 27 characters

// Expected texts worked out by hand from the catalogue lines and the assembly rules.
const MessageCase kMessageCases[] = {
    // Text inserts in each language
    {"en_option", kEnglish, 201, "XYZ", 3, 0, "The entered option <XYZ> cannot be interpreted", kClosingEn, ""},
    {"de_option", kGerman, 201, "XYZ", 3, 0, "Die eingegebene Option <XYZ> kann nicht interpretiert werden", kClosingDe, ""},
    {"fr_option", kFrench, 201, "XYZ", 3, 0, "L'option entree <XYZ> ne peut etre interpretee", kClosingFr, ""},
    {"sv_option", kSwedish, 201, "XYZ", 3, 0, "Den inmatade optionen <XYZ> kan ej interpreteras", kClosingSv, ""},
    {"fi_option", kFinnish, 201, "XYZ", 3, 0, "Tuntematon optio <XYZ> annettu", kClosingFi, ""},
    {"insert_cut_to_length", kEnglish, 201, "XYZ   ", 2, 0, "The entered option <XY> cannot be interpreted", kClosingEn, ""},
    {"file_name", kEnglish, 107, "data/x.dat", 10, 0, "The file \"data/x.dat\" cannot be opened", kClosingEn, ""},
    {"name_after_word", kEnglish, 309, " FE2O3", 6, 0, "Status for FE2O3 cannot be changed", kClosingEn, ""},
    // Default insert: the lines joined by one blank
    {"en_plain", kEnglish, 104, " ", 1, 0, "A thermodynamic data-file must be read first", kClosingEn, ""},
    {"de_plain", kGerman, 104, " ", 1, 0, "Ein thermodynamischer Datenfile muss zuerst eingelesen werden", kClosingDe, ""},
    {"sv_wrapped", kSwedish, 707, " ", 1, 0, "Targetberaekningen avbruten; det maximala antalet iterationer (99) aer",
     "oeverskridet", kClosingSv},
    {"fi_78_split", kFinnish, 712, " ", 1, 0,
     "Kohdemuuttujan arvo alle annetun minimin (kaeytae \"TQCLIM\" muuttaaksesi", "arvoa)", kClosingFi},
    // Numbers
    {"unit_15_is_78", kEnglish, 105, " ", 1, 15,
     "The entered unit number (= 15) is not permitted (expected value: <=10 or", ">=20)", kClosingEn},
    {"unit_0_is_77", kEnglish, 105, " ", 1, 0,
     "The entered unit number (= 0) is not permitted (expected value: <=10 or >=20)", kClosingEn, ""},
    {"fr_index", kFrench, 401, " ", 1, 7, "L'index du composant du systeme choisi (= 7) est hors bornes", kClosingFr, ""},
    {"index_0_written", kEnglish, 402, " ", 1, 0, "The entered phase index (= 0) is out of range", kClosingEn, ""},
    {"index_negative", kEnglish, 402, " ", 1, -5, "The entered phase index (= -5) is out of range", kClosingEn, ""},
    {"index_too_wide", kEnglish, 402, " ", 1, 2147483647, "The entered phase index (= *********) is out of range",
     kClosingEn, ""},
    {"unit_10_cannot", kEnglish, 108, " ", 1, 10, "The file associated with unit 10 cannot be closed", kClosingEn, ""},
    {"unit_0_left_out", kEnglish, 108, " ", 1, 0, "The file associated with unit   cannot be closed", kClosingEn, ""},
    {"de_unit_10", kGerman, 108, " ", 1, 10, "Die mit Kanal 10 verbundene Datei kann nicht geschlossen werden", kClosingDe, ""},
    {"three_names", kEnglish, 307, " ", 1, 3, "Names for 3 system components have to be entered", kClosingEn, ""},
    {"interaction", kEnglish, 111, " ", 1, 5, "Excess magnetic interaction # 5 could not be completely entered", kClosingEn, ""},
    {"en_unit_ends_sentence", kEnglish, 109, " ", 1, 10, "The character string could not be written to unit 10", kClosingEn, ""},
    {"de_unit_keeps_english", kGerman, 109, " ", 1, 10, "The character string could not be written to unit 10", kClosingDe, ""},
    {"fr_unit_10_moves", kFrench, 109, " ", 1, 10,
     "La chaine de caracteres n'a pas pu etre ecrite sur le fichier lie a l'unite", "10", kClosingFr},
    {"fr_unit_5_stays", kFrench, 109, " ", 1, 5,
     "La chaine de caracteres n'a pas pu etre ecrite sur le fichier lie a l'unite 5", kClosingFr, ""},
    // Phase names after a word, as stored with their leading blank
    {"pair_fractions", kEnglish, 607, " LIQUID", 7, 0,
     "Mole fractions of pairs or quadruplets are not calculated for LIQUID", kClosingEn, ""},
    {"blank_in_column_78", kEnglish, 607, " LIQUID-SOLUTION", 16, 0,
     "Mole fractions of pairs or quadruplets are not calculated for LIQUID-SOLUTION", "", kClosingEn},
    // Long inserts
    {"long_name_wraps", kEnglish, 110, kLongName, 27, 0,
     "<ABCDEFGHIJKLMNOPQRSTUVWXYZ0> could not be completely entered due to a read", "error", kClosingEn},
    {"second_line_cut", kEnglish, 201, kLongOption, 70, 0, "The entered option",
     "<AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA> cann", kClosingEn},
};

// Combines the fixture with the table parameter, so every row runs as its own test with fresh
// initialisation.
class MessageTable : public ErrorReporterTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageTable, KeepsTheAssembledMessage)
{
    const MessageCase& c = GetParam();
    EXPECT_EQ(report(c.language, c.number, c.insert, c.insert_length, c.value), c.number);
    EXPECT_EQ(kept_line(1), padded(c.line1));
    EXPECT_EQ(kept_line(2), padded(c.line2));
    EXPECT_EQ(kept_line(3), padded(c.line3));
    // The setting must survive even where the text does not follow it: number 109 under kGerman
    // gives an English sentence with a German closing.
    EXPECT_EQ(io_settings.language, c.language);
}

// The lambda names each instance after its id, so a failure points to the row by name instead of
// by index.
INSTANTIATE_TEST_SUITE_P(ErrorReporter, MessageTable, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.id); });

// The work line keeps the sentence in one piece over 156 columns, with the number inserted but
// without the closing sentence, which appears only in the kept lines.
TEST_F(ErrorReporterTest, WorkLineHoldsTheTextWithItsNumber)
{
    report(kEnglish, 108, " ", 1, 10);
    EXPECT_EQ(work_line(), padded("The file associated with unit 10 cannot be closed", 156));
}

TEST_F(ErrorReporterTest, StagesEveryLanguageOfTheNumber)
{
    report(kEnglish, 104, " ", 1, 0);
    EXPECT_EQ(kept_line(4), padded("werden"));
    EXPECT_EQ(kept_line(5), padded("Le fichier de donnees thermodynamiques doit etre lu"));
    EXPECT_EQ(kept_line(6), padded("en premier"));
    EXPECT_EQ(kept_line(7), padded("En fil med termodynamiska data maste foerst"));
    EXPECT_EQ(kept_line(8), padded("inlaesas"));
    EXPECT_EQ(kept_line(9), padded("Termodynaaminen syottotiedosto taytyy lukea"));
    EXPECT_EQ(kept_line(10), padded("ensin"));
}

TEST_F(ErrorReporterTest, EnglishOnlyNumberOverridesTheLanguageForOneReport)
{
    report(kFrench, 104, " ", 1, 0);  // leaves French text in the staging pairs
    // Copied before the next report, since the check at the end needs the text as it stood.
    const std::string french_staging = kept_line(5);

    const int log = 31;
    const std::string path = ::testing::TempDir() + "qv_error_reporter_1003.txt";
    ASSERT_TRUE(open_unit(log, path, OpenStatus::unknown, AccessForm::formatted));
    io_settings.error_unit = log;
    EXPECT_EQ(report(kGerman, 1003, " ", 1, 0), 1003);
    EXPECT_EQ(io_settings.language, kGerman);
    EXPECT_EQ(kept_line(1), padded("The entered index number for a Cp equation (= 0) is out of range"));
    EXPECT_EQ(kept_line(2), padded(kClosingEn));
    EXPECT_EQ(kept_line(5), french_staging);  // only the English pair is written
    // The unit must be closed before the file is read back, so that all records have reached it.
    ASSERT_TRUE(close_unit(log));

    std::ifstream in(path);
    std::string label;
    std::getline(in, label);
    // The number is right-aligned in four columns: 201 leaves a blank after the colon, while 1003
    // fills the field and leaves none.
    EXPECT_EQ(label, " Error number:1003");
    std::remove(path.c_str());
}

TEST_F(ErrorReporterTest, SevenHundredOneAndTwoReadAlikeInEveryLanguage)
{
    for (int language = kEnglish; language <= kFinnish; ++language) {
        report(language, 701, " ", 1, 0);
        // Copies are needed because the report of 702 writes to the same three lines.
        const std::string a[3] = {kept_line(1), kept_line(2), kept_line(3)};
        report(language, 702, " ", 1, 0);
        EXPECT_EQ(kept_line(1), a[0]) << language;
        EXPECT_EQ(kept_line(2), a[1]) << language;
        EXPECT_EQ(kept_line(3), a[2]) << language;
    }
    // Pins one actual text, because the loop alone would also pass if both numbers gave the same
    // wrong message.
    report(kSwedish, 702, " ", 1, 0);
    EXPECT_EQ(kept_line(1), padded("Jaemviktssammansaettningen ej erhallen"));
}

// The routine name is stored in a field of six columns, so a shorter name carries trailing blanks.
// They must be dropped inside the quotes: "TQCE", not "TQCE  ".
TEST_F(ErrorReporterTest, ClosingSentenceNamesTheRoutineWithoutPadding)
{
    struct NameCase {
        const char* name;
        int language;
        std::string_view closing;
    };
    const NameCase cases[] = {
        {"TQCE", kEnglish, "The error appeared after a call of \"TQCE\""},
        {"TQCE", kGerman, "Der Fehler ist nach einem Aufruf von \"TQCE\" aufgetreten"},
        {"TQCE", kSwedish, "Felet upptraedde efter det att \"TQCE\" anropats"},
        {"TQGNP", kFinnish, "Virhe tapahtui seuraavan aliohjelmakutsun jalkeen \"TQGNP\""},
        {"TQSTXP", kFrench, "L'erreur est apparue apres un appel de la sous-routine \"TQSTXP\""},
    };
    for (const NameCase& c : cases) {
        report_context.routine_name.assign(c.name);
        report(c.language, 104, " ", 1, 0);
        EXPECT_EQ(kept_line(2), padded(c.closing)) << c.name;
    }
    // Reporting only reads the name; the last one assigned in the loop is still there.
    EXPECT_EQ(report_context.routine_name.view(), "TQSTXP");
}

TEST_F(ErrorReporterTest, NumberWithoutTextGetsAGenericMessageNotAStaleOne)
{
    // Fills the buffer with a real message first; otherwise the checks below could not tell a
    // generic text from a leftover one.
    report(kEnglish, 201, "XYZ", 3, 0);
    EXPECT_EQ(report(kEnglish, 799, " ", 1, 0), 799);
    EXPECT_EQ(kept_line(1), padded("Error without a catalogue text"));
    EXPECT_EQ(kept_line(2), padded(kClosingEn));
    EXPECT_EQ(kept_line(3), padded(""));

    report(kGerman, 201, "XYZ", 3, 0);
    report(kGerman, 715, " ", 1, 0);
    EXPECT_EQ(kept_line(1), padded("Fehler ohne Katalogtext"));
    EXPECT_EQ(kept_line(2), padded(kClosingDe));

    // A number of the English-only series without text stays English too.
    report(kFrench, 1002, " ", 1, 0);
    EXPECT_EQ(kept_line(1), padded("Error without a catalogue text"));
    EXPECT_EQ(io_settings.language, kFrench);
}

// Reads every record of a file written through a unit.
std::vector<std::string> read_records(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, so the comparison in the caller fails
    // instead of the read. Line ends are removed, but trailing blanks stay and are compared.
    std::ifstream in(path);
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);) records.push_back(line);
    return records;
}

// Each report writes a label in its language, the lines in use, and a closing record of two
// blanks. An unused third line is not printed, so number 201 gives four records and number 105,
// which wraps, gives five.
TEST_F(ErrorReporterTest, PrintsLabelLinesAndBlankRecordOnTheErrorUnit)
{
    const int log = 32;
    const std::string path = ::testing::TempDir() + "qv_error_reporter_print.txt";
    ASSERT_TRUE(open_unit(log, path, OpenStatus::unknown, AccessForm::formatted));
    io_settings.error_unit = log;
    report(kEnglish, 201, "XYZ", 3, 0);
    report(kEnglish, 105, " ", 1, 15);
    report(kGerman, 104, " ", 1, 0);
    report(kFrench, 402, " ", 1, 3);
    report(kSwedish, 303, "GAS", 3, 0);
    report(kFinnish, 102, " ", 1, 0);
    ASSERT_TRUE(close_unit(log));

    const std::vector<std::string> expected = {
        " Error number: 201",
        " " + padded("The entered option <XYZ> cannot be interpreted"),
        " " + padded(kClosingEn),
        "  ",
        " Error number: 105",
        " " + padded("The entered unit number (= 15) is not permitted (expected value: <=10 or"),
        " " + padded(">=20)"),
        " " + padded(kClosingEn),
        "  ",
        " Fehler Nummer: 104",
        " " + padded("Ein thermodynamischer Datenfile muss zuerst eingelesen werden"),
        " " + padded(kClosingDe),
        "  ",
        " Erreur numero: 402",
        " " + padded("L'index de la phase choisie (= 3) est hors bornes"),
        " " + padded(kClosingFr),
        "  ",
        " Fel nummer: 303",
        " " + padded("<GAS> aer inte en fas"),
        " " + padded(kClosingSv),
        "  ",
        " Virhe numero: 102",
        " " + padded("Syotto-/tulostustiedostoa ei ole avattu"),
        " " + padded(kClosingFi),
        "  ",
    };
    EXPECT_EQ(read_records(path), expected);
    std::remove(path.c_str());
}

TEST_F(ErrorReporterTest, ErrorUnitZeroPrintsNothingButKeepsTheMessage)
{
    io_settings.error_unit = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(report(kEnglish, 201, "XYZ", 3, 0), 201);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // Three fields of 80 characters with no terminator, hence the comparisons through views of
    // explicit length.
    char mess[3 * 80];
    std::int32_t info = -1;
    TQERR(mess, 80, &info);
    EXPECT_EQ(info, 0);
    // A returned field is one blank, the 77 kept columns and blanks up to the given length, here
    // two.
    EXPECT_EQ(std::string_view(mess, 80), " " + padded("The entered option <XYZ> cannot be interpreted", 79));
    EXPECT_EQ(std::string_view(mess + 80, 80), " " + padded(kClosingEn, 79));
    EXPECT_EQ(std::string_view(mess + 160, 80), std::string(80, ' '));
}

TEST_F(ErrorReporterTest, TqerrCutsOrPadsEachLineAndKeepsTheRoutineName)
{
    report_context.routine_name.assign("TQGNP");
    report(kEnglish, 105, " ", 1, 15);

    char wide[3 * 80];
    std::int32_t info = -1;
    TQERR(wide, 80, &info);
    EXPECT_EQ(info, 0);
    for (int k = 1; k <= 3; ++k) {
        const std::string_view element(wide + (k - 1) * 80, 80);
        EXPECT_EQ(element, " " + kept_line(k) + "  ") << k;
    }

    // Three fields of the length given, 3 x 10 bytes, as the public header says; nothing beyond.
    char narrow[3 * 10 + 4];
    // The fill character occurs in neither the message nor the padding, so the four bytes after
    // the third field show whether anything was written past byte 30.
    std::memset(narrow, '#', sizeof narrow);
    info = -1;
    TQERR(narrow, 10, &info);
    EXPECT_EQ(info, 0);
    // The leading blank counts towards the length, so a field of 10 holds nine characters of the
    // message.
    EXPECT_EQ(std::string_view(narrow, 10), " The enter");
    EXPECT_EQ(std::string_view(narrow + 10, 10), " >=20)    ");
    EXPECT_EQ(std::string_view(narrow + 20, 10), " The error");
    EXPECT_EQ(std::string_view(narrow + 30, 4), "####");
    // The stored name shows its padding to six columns. TQERR leaves it in place, whereas TQCPRT
    // puts its own name there.
    EXPECT_EQ(report_context.routine_name.view(), "TQGNP ");
}

TEST_F(ErrorReporterTest, TqerrReturnsZeroBytesBeforeAnyMessage)
{
    // Saved and put back right after the call, before any check, so the emptied buffer does not
    // outlive this test.
    const MessageBuffer saved = message_buffer;
    message_buffer = MessageBuffer{};  // as loaded
    char mess[3 * 80];
    std::int32_t info = -1;
    TQERR(mess, 80, &info);
    message_buffer = saved;
    EXPECT_EQ(info, 0);
    for (int k = 0; k < 3; ++k) {
        const std::string_view element(mess + k * 80, 80);
        // Zero bytes in the buffer are passed on as they are; only the leading blank and the two
        // padding blanks are real blanks.
        EXPECT_EQ(element, " " + std::string(77, '\0') + "  ") << k;
    }
}

TEST_F(ErrorReporterTest, TqcprtBeforeTqiniReportsInEnglishOnTheConsole)
{
    // The unit and language below are chosen to be wrong on purpose: unit 0 would silence the
    // report and French would translate it. The call must replace them with 6 and English, as
    // checked at the end.
    interface_state.stage = qv::InterfaceStage::not_initialised;  // as loaded
    io_settings.error_unit = 0;
    io_settings.language = kFrench;
    std::int32_t info = -1;
    ::testing::internal::CaptureStdout();
    TQCPRT(&info);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, 101);
    const std::string first = "The subroutine \"TQINI\" must be called first";
    const std::string closing = "The error appeared after a call of \"TQCPRT\"";
    EXPECT_EQ(printed, " Error number: 101\n " + padded(first) + "\n " + padded(closing) + "\n  \n");
    EXPECT_EQ(kept_line(1), padded(first));
    EXPECT_EQ(kept_line(2), padded(closing));
    EXPECT_EQ(kept_line(3), padded(""));
    EXPECT_EQ(io_settings.error_unit, 6);
    EXPECT_EQ(io_settings.language, kEnglish);
}

TEST_F(ErrorReporterTest, TqcprtWritesTheBannerOnly)
{
    report(kEnglish, 104, " ", 1, 0);
    const std::string staging[7] = {kept_line(4), kept_line(5), kept_line(6), kept_line(7),
                                    kept_line(8), kept_line(9), kept_line(10)};
    std::int32_t info = -1;
    // Unit 6 is the console, so anything TQCPRT printed would appear in the captured output. With
    // unit 0 the empty capture would prove nothing.
    io_settings.error_unit = 6;
    ::testing::internal::CaptureStdout();
    TQCPRT(&info);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(info, 0);
    EXPECT_EQ(kept_line(1), padded("This program contains the Quorvin thermochemical equilibrium library"));
    EXPECT_EQ(kept_line(2), padded("Copyright (c) 2026 the Quorvin developers. All rights reserved."));
    EXPECT_EQ(kept_line(3), padded("Quorvin core library, version 837"));
    for (int k = 4; k <= 10; ++k) EXPECT_EQ(kept_line(k), staging[k - 4]) << k;
    EXPECT_EQ(report_context.routine_name.view(), "TQCPRT");
}

class FormatIntegerTest : public ErrorReporterTest {
protected:
    // A recognisable line: columns 1..156 hold a repeating alphabet.
    static std::string alphabet_line()
    {
        std::string s(156, ' ');
        // Index i is column i + 1. Neighbouring columns always differ, so a shift by one column is
        // detected.
        for (int i = 0; i < 156; ++i) s[i] = static_cast<char>('a' + i % 26);
        return s;
    }
    // A short text is padded with blanks to the 156 columns of the line, which the width test
    // relies on with "[ ]".
    void set_line(const std::string& s) { text_line_buffer.line.assign(s); }
};

// The value takes the place of the single character in column 30. Two characters replace one, so
// the rest moves right by one and old column 156 drops out: 29 + 2 + 125 = 156.
TEST_F(FormatIntegerTest, NegativeValueMovesTheRestRight)
{
    const std::string before = alphabet_line();
    set_line(before);
    format_integer(IntegerInsert::in_place, 30, -7);
    // Columns 1-29 stay, "-7" in 30-31, old 31-155 now in 32-156.
    const std::string expected = before.substr(0, 29) + "-7" + before.substr(30, 125);
    EXPECT_EQ(work_line(), expected);
}

TEST_F(FormatIntegerTest, WidthsAndAsterisks)
{
    struct WidthCase {
        std::int32_t value;
        std::string_view text;
    };
    // The limit is nine characters including the sign: 999999999 and -99999999 just fit, while
    // 1000000000 and -100000000 need ten and become nine asterisks. The smallest 32-bit value is
    // written as a difference because 2147483648 does not fit in an int.
    const WidthCase cases[] = {
        {0, "0"},
        {9, "9"},
        {-1, "-1"},
        {10, "10"},
        {-10, "-10"},
        {99999999, "99999999"},
        {-9999999, "-9999999"},
        {-10000000, "-10000000"},
        {999999999, "999999999"},
        {-99999999, "-99999999"},
        {1000000000, "*********"},
        {-100000000, "*********"},
        {2147483647, "*********"},
        {-2147483647 - 1, "*********"},
    };
    for (const WidthCase& c : cases) {
        // The line is reset for each case, since the previous value is still in it. The bracket
        // that follows shows that the text moved by exactly the width needed.
        set_line("[ ]");  // the value replaces the blank
        format_integer(IntegerInsert::in_place, 2, c.value);
        EXPECT_EQ(work_line(), padded("[" + std::string(c.text) + "]", 156)) << c.value;
    }
}

TEST_F(FormatIntegerTest, TextPushedPastColumn156IsLost)
{
    std::string before(156, '.');
    before[153] = 'x';  // column 154
    before[155] = 'z';  // column 156
    set_line(before);
    format_integer(IntegerInsert::in_place, 150, 1234);
    // Four digits replace one column, so the rest moves right by three: old columns 151 to 153 end
    // up in 154 to 156, and everything after them is lost.
    std::string expected = before.substr(0, 149) + "1234" + std::string(3, '.');
    EXPECT_EQ(work_line(), expected);  // column 154 moved to 157 and lost, as did 156
}

TEST_F(FormatIntegerTest, ModeOneShiftsTheWholeLineAfterwards)
{
    const std::string before = alphabet_line();
    set_line(before);
    format_integer(IntegerInsert::shift_line, 3, 42);
    // The line after the replacement in column 3 but before the shift. Moving it right by one puts
    // a blank in column 1 and "42" in columns 4 and 5, so old columns 155 and 156 are both lost.
    const std::string edited = before.substr(0, 2) + "42" + before.substr(3, 152);
    EXPECT_EQ(work_line(), " " + edited.substr(0, 155));
}

}  // namespace
}  // namespace qv
