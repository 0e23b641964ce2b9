// The exported routines of I/O units and files: open, close, write a line, get and set units.
#include <cstdint>
#include <string_view>

#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "messages/io_settings.hpp"
#include "platform/file_units.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// Opens and closes files on numbered units, writes single lines, and reads or changes the units
// and language kept in io_settings. Each exported routine first passes enter_routine and returns
// at once if that refuses the call. Routines with an option text turn it into a keyword position
// through match_option, and that position selects the setting. Failures are reported through INFO
// with numbers 105 to 109.
constexpr int kIoKeywordTable = 1;       // FILE ERROR LIST PLOT LANGUAGE
constexpr int kWriteKeywordTable = 10;   // ERROR LIST
constexpr int kLanguageKeyword = 5;
constexpr std::int32_t kReservedUnitLow = 11;  // the core writes data-files through unit 11
constexpr std::int32_t kReservedUnitHigh = 19;

// Counts back from the end, so a text of blanks alone gives an empty view and leading blanks are
// kept.
std::string_view without_trailing_blanks(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.substr(0, n);
}

void open_file(const char* file_name, std::int64_t file_name_len, std::int32_t unit,
               OpenStatus status, AccessForm form, std::int32_t* info)
{
    const std::string_view name = without_trailing_blanks(field_view(file_name, file_name_len));
    if (open_unit(unit, name, status, form)) return;
    // The message for error 107 shows the file name; an empty name is replaced by one blank with
    // length 1, so that the insert has a character.
    if (name.empty()) {
        report_error(107, " ", 1, 0, info);
    } else {
        report_error(107, name, static_cast<std::int32_t>(name.size()), 0, info);
    }
}

// Positions follow keyword table 1. Position 5, LANGUAGE, is reached through the default branch,
// so callers must pass a matched keyword and return on 0 beforehand.
std::int32_t* io_setting(int keyword)
{
    switch (keyword) {
    case 1: return &io_settings.file_unit;
    case 2: return &io_settings.error_unit;
    case 3: return &io_settings.list_unit;
    case 4: return &io_settings.plot_unit;
    default: return &io_settings.language;
    }
}

void write_string(int keyword, std::string_view text, std::int32_t* info)
{
    // Positions here are those of keyword table 10, where ERROR is 1 and LIST is 2; in table 1 the
    // same words are 2 and 3, so the two numberings must not be mixed.
    const std::int32_t unit = keyword == 1 ? io_settings.error_unit : io_settings.list_unit;
    // A unit of zero or below turns this output off: the text is dropped and no error is reported.
    if (unit <= 0) return;
    const std::string_view trimmed = without_trailing_blanks(text);
    if (write_record(unit, " ", trimmed) != IoResult::ok) report_error(109, " ", 1, unit, info);
}

void change_io_setting(int keyword, std::int32_t value, std::int32_t* info)
{
    // The language is a number from 1 to 5 and not a unit, so it is tested apart from the reserved
    // range.
    if (keyword == kLanguageKeyword) {
        if (value < 1 || value > 5) {
            report_error(106, " ", 1, value, info);
            return;
        }
    } else if (value >= kReservedUnitLow && value <= kReservedUnitHigh) {
        // Units 11 to 19 are refused while 10 and 20 pass. Zero and negative values pass too,
        // which is how a caller silences TQWSTR.
        report_error(105, " ", 1, value, info);
        return;
    }
    *io_setting(keyword) = value;
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQOPEN(const char* FILENAME, int64_t FILENAME_len, const int32_t* UNIT,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQOPEN", StateNeed::initialised, INFO)) return;
    open_file(FILENAME, FILENAME_len, *UNIT, OpenStatus::unknown, AccessForm::formatted, INFO);
}

extern "C" QV_API void TQOPNA(const char* FILENAME, int64_t FILENAME_len, const int32_t* UNIT,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQOPNA", StateNeed::initialised, INFO)) return;
    // Differs from TQOPEN in asking for old_file instead of unknown.
    open_file(FILENAME, FILENAME_len, *UNIT, OpenStatus::old_file, AccessForm::formatted, INFO);
}

extern "C" QV_API void TQOPNB(const char* FILENAME, int64_t FILENAME_len, const int32_t* UNIT,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQOPNB", StateNeed::initialised, INFO)) return;
    // As TQOPNA, but with unformatted access.
    open_file(FILENAME, FILENAME_len, *UNIT, OpenStatus::old_file, AccessForm::unformatted, INFO);
}

extern "C" QV_API void TQCLOS(const int32_t* UNIT, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCLOS", StateNeed::initialised, INFO)) return;
    if (!close_unit(*UNIT)) report_error(108, " ", 1, *UNIT, INFO);
}

extern "C" QV_API void TQWSTR(const char* OPTION, int64_t OPTION_len, const char* TEXT,
                              int64_t TEXT_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQWSTR", StateNeed::initialised, INFO)) return;
    const int keyword = match_option(kWriteKeywordTable, OPTION, OPTION_len, INFO);
    // A keyword of 0 means the option was refused and the error is already in INFO, so nothing is
    // added here.
    if (keyword == 0) return;
    write_string(keyword, field_view(TEXT, TEXT_len), INFO);
}

extern "C" QV_API void TQGIO(const char* OPTION, int64_t OPTION_len, int32_t* VALUE,
                             int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGIO", StateNeed::initialised, INFO)) return;
    const int keyword = match_option(kIoKeywordTable, OPTION, OPTION_len, INFO);
    if (keyword == 0) return;
    *VALUE = *io_setting(keyword);
}

extern "C" QV_API void TQCIO(const char* OPTION, int64_t OPTION_len, const int32_t* VALUE,
                             int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCIO", StateNeed::initialised, INFO)) return;
    const int keyword = match_option(kIoKeywordTable, OPTION, OPTION_len, INFO);
    if (keyword == 0) return;
    // A refused value leaves the earlier setting in place, since the assignment comes after both
    // range tests.
    change_io_setting(keyword, *VALUE, INFO);
}
