// Footnotes of the result table: extrapolation markers, their counts and the explaining lines.
#include "listings/table_footnotes.hpp"

#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "setup/calculation_control.hpp"
#include "messages/error_reporter.hpp"
#include "listings/listing_work.hpp"
#include "listings/table_writer.hpp"
#include "models/composition_range_terms.hpp"
#include "solver/shared/reported_results.hpp"

namespace qv {
namespace {

// Below this temperature data count as extrapolated only if their first range extends above it.
constexpr double kReferenceTemperature = 298.15;  // K

// Marker position in the 31-character name slot.
constexpr int kStatusPosition = 29;
constexpr int kVolumePosition = 31;

void set_extrapolation_markers()
{
    // Markers are set in two passes, first for temperature over all species and then for
    // composition over the mixture phases. The second pass combines its result with that of the
    // first, so the order matters.
    const SystemCounts& c = system_counts;
    const auto& thermo = species_thermo_data;
    const double t = calculation_control.temperature;
    if (c.first_phase < 1) return;
    const int first = phase_table.first_constituent[c.first_phase];
    for (int j = first < 1 ? 1 : first; j <= c.species_count; ++j) {
        // Excluded species are passed over in both passes, and their marker keeps whatever it held
        // before.
        if (reported_results.constituent_code[j] == ConstituentCode::excluded) continue;
        char marker = ' ';
        const int r1 = thermo.first_range[j];
        // The ranges of a species are stored in sequence: a first range of 5 and a count of 3 give
        // 5 to 7. A count of 0 makes rn smaller than r1, so the test below fails and the marker
        // stays blank.
        const int rn = r1 + thermo.range_count[j] - 1;
        if (r1 >= 1 && rn >= r1 && rn <= kMaxRanges) {
            // Data are extrapolated above the upper end of the last range. On the low side, 250 K
            // is marked when the first range ends at 1000 K but not when it ends at 200 K.
            if (t > thermo.range_upper_temperature[rn] ||
                (thermo.range_upper_temperature[r1] > kReferenceTemperature && t < kReferenceTemperature)) {
                marker = 'T';
            }
        }
        // The marker is stored even when blank, which clears the one left by an earlier table.
        table_marks.extrapolation[j] = marker;
    }
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        if (!phase_header_data.extra_value_phase[p]) continue;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            if (reported_results.constituent_code[j] == ConstituentCode::excluded || j > kMaxConstituents) continue;
            if (composition_range_markers.range_marker[j] == 0) continue;
            char& marker = table_marks.extrapolation[j];
            // A blank becomes "C", and a "T" from the first pass becomes "B" for both ranges.
            marker = marker == ' ' ? 'C' : 'B';
        }
    }
}

void count_markers(int j)
{
    // One species can add to several counts, because status, extrapolation and volume are marked
    // separately. "!" and "+" share a position and exclude each other.
    auto& count = listing_work.footnote_count;
    const auto& slot = shown_name(j);
    if (slot[kStatusPosition] == '!') ++count[kDormantMarker];
    if (slot[kStatusPosition] == '+') ++count[kUserModelMarker];
    switch (table_marks.extrapolation[j]) {
    case 'T': ++count[kTemperatureMarker]; break;
    case 'C': ++count[kCompositionMarker]; break;
    case 'B': ++count[kBothRangesMarker]; break;
    default: break;
    }
    if (slot[kVolumePosition] == 'O') ++count[kZeroVolumeMarker];
    if (slot[kVolumePosition] == 'V') ++count[kEquationMarker];
}

// The plural text with the count inserted at `column`, the whole line moved one column right.
void write_plural(TableWriter& out, std::string_view text, int column, std::int32_t n)
{
    // The text comes with blanks at `column` to take the number, such as the three after "Data
    // on", where column 9 is the middle one. The line is built in the shared buffer, whose content
    // is lost.
    ListingLine& line = text_line_buffer.line;
    line.assign(text);
    format_integer(IntegerInsert::shift_line, column, n);
    out.text_line_buffer_line();
}

// One footnote of the extrapolation markers, whose plural text differs in letter and tail.
void write_extrapolation_note(TableWriter& out, std::int32_t n, char letter, std::string_view singular_tail,
                              std::string_view plural_tail)
{
    out.blank_line();
    // The singular line is written directly with its own lead blank. The plural text is assembled
    // without one, because inserting the count moves the line to the right.
    if (n == 1) {
        out.text(" Data on 1 product species identified with \"")
            .text({&letter, 1})
            .text("\" have been extrapolated outside its ")
            .text(singular_tail)
            .end_line();
        return;
    }
    char text[kListingLineWidth];
    int length = 0;
    const auto append = [&](std::string_view s) {
        for (const char ch : s) {
            // Text beyond the listing width is cut.
            if (length < kListingLineWidth) text[length++] = ch;
        }
    };
    append("Data on   product species identified with \"");
    append({&letter, 1});
    append("\" have been extrapolated outside their ");
    append(plural_tail);
    write_plural(out, {text, static_cast<std::size_t>(length)}, 9, n);
}

void write_footnotes(std::int32_t unit)
{
    // Each note appears only if its count is above 0, in a fixed order that differs from the order
    // in which the markers are counted.
    const auto& count = listing_work.footnote_count;
    TableWriter out(unit);
    if (const std::int32_t n = count[kDormantMarker]; n > 0) {
        out.blank_line();
        if (n == 1) out.line(" 1 product species identified with \"!\" is dormant");
        else write_plural(out, "  product species identified with \"!\" are dormant", 1, n);
    }
    if (const std::int32_t n = count[kUserModelMarker]; n > 0) {
        out.blank_line();
        write_plural(out,
                     "Data on   product species identified with \"+\" have been calculated with a user-supplied "
                     "activity-coefficient expression",
                     9, n);
    }
    if (const std::int32_t n = count[kTemperatureMarker]; n > 0) {
        write_extrapolation_note(out, n, 'T', "valid temperature range", "valid temperature ranges");
    }
    if (const std::int32_t n = count[kCompositionMarker]; n > 0) {
        write_extrapolation_note(out, n, 'C', "suggested composition range", "suggested composition ranges");
    }
    if (const std::int32_t n = count[kBothRangesMarker]; n > 0) {
        write_extrapolation_note(out, n, 'B', "valid temperature and suggested composition range",
                                 "valid temperature and suggested composition ranges");
    }
    if (const std::int32_t n = count[kEquationMarker]; n > 0) {
        out.blank_line();
        if (n == 1) out.line(" 1 product species identified with \"V\" is modeled with an equation of state");
        else write_plural(out, "  product species identified with \"V\" are modeled with an equation of state", 1, n);
    }
    if (const std::int32_t n = count[kZeroVolumeMarker]; n > 0) {
        out.blank_line();
        if (n == 1) out.line(" 1 product species identified with \"O\" is assumed to have zero molar volume");
        else write_plural(out, "  product species identified with \"O\" are assumed to have zero molar volume", 1, n);
    }
}

}  // namespace

void reset_table_footnotes()
{
    // The counts only ever grow while the table is written, so this reset has to come before the
    // first row. After it, count_table_footnotes is called for the species shown, and
    // write_table_footnotes comes last.
    for (int i = 1; i <= kFootnoteMarkers; ++i) listing_work.footnote_count[i] = 0;
    // The markers depend on the present temperature and the reported constituent codes, so both
    // must already belong to the calculation being listed.
    set_extrapolation_markers();
}

void count_table_footnotes(std::int32_t j)
{
    // Numbers outside the species, such as 0 or the slots above the species count, are ignored, so
    // they add to no footnote.
    if (j > 0 && j <= system_counts.species_count) count_markers(j);
}

void write_table_footnotes(std::int32_t unit) { write_footnotes(unit); }

}  // namespace qv
