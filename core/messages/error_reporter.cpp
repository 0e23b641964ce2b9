// The error reporter and the integer editor of the shared work line.
#include "messages/error_reporter.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "messages/io_settings.hpp"
#include "messages/message_buffer.hpp"
#include "messages/message_catalogue.hpp"
#include "platform/capacities.hpp"
#include "platform/file_units.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

namespace {

constexpr int kLineWidth = kMessageLineWidth;  // 77
constexpr int kWorkWidth = kListingLineWidth;  // 156
constexpr int kEnglish = 1;

struct Closing {
    std::string_view before;  // text before the quoted routine name
    std::string_view after;   // text after it
    std::string_view label;   // printed before the error number
};

constexpr Closing kClosing[kLanguages] = {
    {"The error appeared after a call of ", "", " Error number"},
    {"Der Fehler ist nach einem Aufruf von ", " aufgetreten", " Fehler Nummer"},
    {"L'erreur est apparue apres un appel de la sous-routine ", "", " Erreur numero"},
    {"Felet upptraedde efter det att ", " anropats", " Fel nummer"},
    {"Virhe tapahtui seuraavan aliohjelmakutsun jalkeen ", "", " Virhe numero"},
};

// Staged for a number the catalogue has no text for, so that no earlier message shows through.
constexpr std::string_view kNoCatalogueText[kLanguages] = {
    "Error without a catalogue text",
    "Fehler ohne Katalogtext",
    "Erreur sans texte de catalogue",
    "Fel utan katalogtext",
    "Virhe ilman luettelotekstia",
};

// The numbers whose texts exist in English only; they are reported in English whatever the
// selected language.
bool english_only(std::int32_t number)
{
    return number == 101 || (number >= 1000 && number <= 1026);
}

// The numbers whose value is written even when it is 0.
bool number_always_written(std::int32_t number)
{
    return number == 105 || number == 106 || (number >= 401 && number <= 499) || number == 1003 ||
           (number >= 1020 && number <= 1024);
}

// Characters of `value` in decimal with its sign; 9 also for values that need more (those are
// written as nine asterisks).
int integer_width(std::int32_t value)
{
    if (value >= 0) {
        int w = 1;
        for (std::int64_t limit = 10; w < 9 && value >= limit; limit *= 10) ++w;
        return w;
    }
    int w = 2;
    for (std::int64_t limit = -10; w < 9 && value <= limit; limit *= 10) ++w;
    return w;
}

bool integer_fits_nine(std::int32_t value)
{
    return value > -100000000 && value < 1000000000;
}

// Writes the two catalogue lines of one language into its staging pair.
void stage(int language, const CatalogueText& text)
{
    message_buffer.lines[2 * language - 1].assign(text.line1);
    message_buffer.lines[2 * language].assign(text.line2);
}

// Label, colon and the number right-aligned in four columns (asterisks when it does not fit).
void print_label(std::int32_t unit, std::string_view label, std::int32_t number)
{
    char record[32];
    std::size_t n = label.copy(record, sizeof(record) - 5);
    record[n++] = ':';
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), number);
    const std::size_t len = ec == std::errc() ? static_cast<std::size_t>(end - digits) : 16;
    if (len > 4) {
        std::fill_n(record + n, 4, '*');
    } else {
        std::fill_n(record + n, 4 - len, ' ');
        std::copy_n(digits, len, record + n + 4 - len);
    }
    n += 4;
    (void)write_record(unit, std::string_view(record, n));
}

void print_message(std::int32_t unit, std::string_view label, std::int32_t number, int line_count)
{
    print_label(unit, label, number);
    char record[kLineWidth + 1];
    record[0] = ' ';
    for (int k = 1; k <= line_count; ++k) {
        std::copy_n(message_buffer.lines[k].data(), kLineWidth, record + 1);
        (void)write_record(unit, std::string_view(record, sizeof(record)));
    }
    (void)write_record(unit, "  ");
}

// The closing sentence naming the current routine by its four to six significant characters.
void write_closing(MessageLine& line, const Closing& closing)
{
    const auto& name = report_context.routine_name;
    int name_length = 4;
    if (name[6] != ' ')
        name_length = 6;
    else if (name[5] != ' ')
        name_length = 5;

    char text[kLineWidth];
    std::size_t n = 0;
    auto put = [&](std::string_view part) {
        const std::size_t count = std::min(part.size(), sizeof(text) - n);
        std::copy_n(part.data(), count, text + n);
        n += count;
    };
    put(closing.before);
    put("\"");
    put(std::string_view(name.data(), static_cast<std::size_t>(name_length)));
    put("\"");
    put(closing.after);
    line.assign(std::string_view(text, n));
}

}  // namespace

void format_integer(IntegerInsert mode, std::int32_t column, std::int32_t value)
{
    ListingLine& line = text_line_buffer.line;
    ListingLine& copy = text_line_buffer.shift_copy;
    if (column >= 1 && column <= kWorkWidth) {
        copy = line;
        const int w = integer_width(value);
        for (int pos = column + 1; pos + w - 1 <= kWorkWidth; ++pos) line[pos + w - 1] = copy[pos];

        char digits[9];
        if (integer_fits_nine(value)) {
            std::fill_n(digits, w, ' ');
            (void)std::to_chars(digits, digits + w, value);
        } else {
            std::fill_n(digits, w, '*');
        }
        for (int i = 0; i < w && column + i <= kWorkWidth; ++i) line[column + i] = digits[i];
    }
    if (mode == IntegerInsert::shift_line) {
        copy = line;
        for (int pos = kWorkWidth; pos >= 2; --pos) line[pos] = copy[pos - 1];
        line[1] = ' ';
    }
}

void report_error(std::int32_t number, std::string_view insert, std::int32_t insert_length,
                  std::int32_t value, std::int32_t* info)
{
    *info = number;
    const std::int32_t entry_language = io_settings.language;
    const bool english = english_only(number);
    if (english || io_settings.language < 1 || io_settings.language > kLanguages)
        io_settings.language = kEnglish;
    const int language = io_settings.language;

    // Stage every language's text; a number without text stages the generic one.
    for (int k = 1; k <= kLanguages; ++k) {
        if (english && k != kEnglish) continue;
        CatalogueText text;
        if (!find_message(number, k, &text)) text = {kNoCatalogueText[k - 1], {}};
        stage(k, text);
    }
    if (language != kEnglish) {
        message_buffer.lines[1] = message_buffer.lines[2 * language - 1];
        message_buffer.lines[2] = message_buffer.lines[2 * language];
    }

    // Assemble line 1, the insert and line 2 in the work line.
    const int t1 = trimmed_length(message_buffer.lines[1].view());
    const int t2 = trimmed_length(message_buffer.lines[2].view());
    const int ins = static_cast<int>(std::clamp<std::int64_t>(
        insert_length, 0, static_cast<std::int64_t>(insert.size())));
    ListingLine& work = text_line_buffer.line;
    work.blank();
    int at = 0;
    auto put = [&](const char* text, int count) {
        const int n = std::min(count, kWorkWidth - at);
        std::copy_n(text, n, work.data() + at);
        at += n;
    };
    put(message_buffer.lines[1].data(), t1);
    put(insert.data(), ins);
    put(message_buffer.lines[2].data(), t2);

    int length = t1 + ins + t2;
    if (value != 0 || number_always_written(number)) {
        format_integer(IntegerInsert::in_place, t1 + 2, value);
        length += integer_width(value) - 1;
    }

    // One text line with the closing sentence below it, or two text lines split at the last
    // blank within 78 columns.
    int line_count = 2;
    MessageLine* closing_line = &message_buffer.lines[2];
    if (length <= kLineWidth) {
        message_buffer.lines[1].assign(work.view().substr(0, kLineWidth));
        message_buffer.lines[3].blank();
    } else {
        int p = kLineWidth + 1;
        while (p >= 1 && work[p] != ' ') --p;
        std::string_view all = work.view();
        if (p >= 1) {
            message_buffer.lines[1].assign(all.substr(0, static_cast<std::size_t>(p - 1)));
            message_buffer.lines[2].assign(all.substr(static_cast<std::size_t>(p), kLineWidth));
        } else {
            // No blank to split at: cut after column 77.
            message_buffer.lines[1].assign(all.substr(0, kLineWidth));
            message_buffer.lines[2].assign(all.substr(kLineWidth, kLineWidth));
        }
        closing_line = &message_buffer.lines[3];
        line_count = 3;
    }
    write_closing(*closing_line, kClosing[language - 1]);

    if (io_settings.error_unit > 0)
        print_message(io_settings.error_unit, kClosing[language - 1].label, number, line_count);

    io_settings.language = entry_language;
}

}  // namespace qv
