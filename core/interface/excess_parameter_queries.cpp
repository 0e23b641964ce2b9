// The excess parameters of a phase as counts, text rows and values, and its ternary designations.
//
// Each row is composed in the shared 156-character line: "   r: *k (c)..." with the row number
// in columns 1-4, the kind character in column 8 and the constituents from column 10 on.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "interface/excess_parameter_access.hpp"
#include "interface/frame.hpp"
#include "interface/name_lookup.hpp"
#include "messages/error_reporter.hpp"
#include "messages/message_buffer.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// Keyword table of the OPTION argument. enter_parameter_routine takes its first keyword as the
// Gibbs parameters and any other match as the magnetic ones.
constexpr int kParameterTable = 12;
constexpr int kValueRows = 20;           // rows of the caller's value array
constexpr int kShiftLimit = 78;          // text moved right by an insertion stops here
constexpr int kFirstConstituentColumn = 11;
constexpr int kKindColumn = 8;

// A single-column value: a digit, or an asterisk for anything else.
char single_column(int v) { return v >= 0 && v <= 9 ? static_cast<char>('0' + v) : '*'; }

// Writes v into the "( )" blank at column c: one digit in place, a wider number after moving
// the rest of the line right (only as far as column 78). Returns the growth of the line.
int insert_integer_at_column(int c, int v)
{
    ListingLine& line = text_line_buffer.line;
    // Five columns cover 10000 to 99999, -1000 to -9999, and the values too wide to print, which
    // become five asterisks.
    int w = 5;
    if (v >= 0 && v <= 9) w = 1;
    else if ((v >= 10 && v <= 99) || (v >= -9 && v <= -1)) w = 2;
    else if ((v >= 100 && v <= 999) || (v >= -99 && v <= -10)) w = 3;
    else if ((v >= 1000 && v <= 9999) || (v >= -999 && v <= -100)) w = 4;
    // A number that would not fit inside the line is dropped whole, and the growth of 0 keeps the
    // caller's length right.
    if (c < 1 || c + w - 1 > kListingLineWidth) return 0;
    if (w == 1) {
        line[c] = single_column(v);
        return 0;
    }
    text_line_buffer.saved_line = line;
    // The shift reads from the saved copy, because moving right in place would overwrite
    // characters still to be moved. With c = 11 and v = 12, w is 2: the ")" of column 12 goes to
    // 13, the digits take 11 and 12, and the growth is 1.
    for (int d = c + w; d <= kShiftLimit; ++d) line[d] = text_line_buffer.saved_line[d - w + 1];
    for (int d = kShiftLimit + 1; d <= kListingLineWidth; ++d) line[d] = ' ';
    char digits[16];
    const bool fits = v >= -9999 && v <= 99999;
    std::snprintf(digits, sizeof digits, "%*d", w, v);
    for (int i = 0; i < w; ++i) line[c + i] = fits ? digits[i] : '*';
    return w - 1;
}

// Appends pieces at the current line length.
class RowBuilder {
public:
    explicit RowBuilder(int length) : length_(length) {}
    void text(std::string_view piece)
    {
        // Text beyond the line width is cut silently, so the length stays within the line.
        for (char ch : piece) {
            if (length_ >= kListingLineWidth) return;
            text_line_buffer.line[++length_] = ch;
        }
    }
    // "( )" holding v.
    void number(int v)
    {
        text("( )");
        // The appended ")" stands at length_, so the blank to fill is one column before it. From
        // length 12, number(12) first gives "( )" in columns 13 to 15, then "(12)" and length 16.
        if (length_ >= 2) length_ += insert_integer_at_column(length_ - 1, v);
    }
    // A literal piece whose last but one column holds one single-column value, as "^[ ]".
    void single(std::string_view piece, int v)
    {
        text(piece);
        if (length_ >= 2) text_line_buffer.line[length_ - 1] = single_column(v);
    }
    // One single-column value appended.
    void value(int v)
    {
        if (length_ < kListingLineWidth) text_line_buffer.line[++length_] = single_column(v);
    }
    int length() const { return length_; }

private:
    int length_;
};

// Reads constituent entry i of a slot, giving 0 outside the table. The describing functions
// compute indices such as 2 * t - 1 from the parameter type and rely on this bound check.
std::int32_t entry(int slot, int i)
{
    if (i < 1 || i > kMaxParameterEntries) return 0;
    return excess_parameter_data.parameter_constituents(slot, i);
}

// Sublattice of a constituent number; one past the last when it lies beyond them.
int sublattice_of_number(int p, int c)
{
    // Bounds are cumulative, so the first one not below c decides. With bounds 2 and 5,
    // constituent 2 is in sublattice 1, 3 is in 2, and 6 gives 3, one past the last.
    const int n = parameter_sublattices(p);
    for (int s = 1; s <= n; ++s) {
        if (c <= sublattice_bound(p, s)) return s;
    }
    return n + 1;
}

// Continues a row in which describe_parameter has already placed the first constituent. Entries 1
// to t are constituents and the exponents follow from t + 1: t = 2 with entries 1, 2, 1, 3 gives
// "(1)^[1]-(2)^[3]".
void describe_quasichemical(RowBuilder& row, int p, int slot, int t)
{
    const auto x = [slot](int i) { return entry(slot, i); };
    // These ternary rows are written in the order entry 2, 3, 1, and entry 1 carries no exponent.
    // Entries 3, 1, 2, 1, 2, 1 give "(1)^[2]-(2)^[1]-(3)". describe_parameter makes the same test
    // to put entry 2 first, so the two conditions must change together.
    if (!model_kind(p).is(ModelFamily::qkto) && !model_kind(p).is(ModelFamily::qusl) && t == 3) {
        row.single("^[ ]", std::max(x(4), x(5)));
        row.text("-");
        row.number(x(3));
        row.single("^[ ]", x(6));
        row.text("-");
        row.number(x(1));
        return;
    }
    if (t < 2) return;
    row.single("^[ ]", x(t + 1));
    for (int k = 2; k <= t; ++k) {
        row.text("-");
        row.number(x(k));
        row.single("^[ ]", x(t + k));
    }
}

void describe_plain(RowBuilder& row, int p, int slot, int t)
{
    const auto x = [slot](int i) { return entry(slot, i); };
    // Here entry 3 is the exponent of the first constituent and entry 2 the other constituent.
    // Entries 1, 4, 2 with t = 3 give "(1)^2-(4) {3}".
    if (model_kind(p).is_plain(ModelFamily::gaye)) {
        row.text("^");
        row.value(x(3));
        row.text("-");
        row.number(x(2));
        row.single(" { }", t);
        return;
    }
    // Above four, the further constituents are not listed; the row shows the first one with t as
    // its exponent, as "(1)^[5]".
    if (t > 4) {
        row.single("^[ ]", t);
        return;
    }
    for (int k = 2; k <= t; ++k) {
        row.text("-");
        row.number(x(k));
    }
    const bool marked = model_kind(p).is(ModelFamily::hoch) || model_kind(p).in(ModelGroup::pi) ||
                        model_kind(p).in(ModelGroup::us);
    if ((t == 2 || t == 4) && marked) {
        // With t = 2 the entry after the two constituents goes into the braces: entries 1, 2, 1
        // give "(1)-(2) {1}".
        row.single(" { }", x(3));
        const bool with_alpha = model_kind(p).is_plain(ModelFamily::pimz) || model_kind(p).is_plain(ModelFamily::picz);
        if (with_alpha && (x(3) == 1 || x(3) == 2)) {
            char value[32];
            const int n = std::snprintf(value, sizeof value, "%8.4f", excess_parameter_data.parameter_additional_value[slot]);
            row.text(" alpha =");
            // The format pads to eight characters but lets large values grow. 999.9999 still fits,
            // while 1000 would need nine and is shown as eight asterisks, so the field keeps its
            // width.
            row.text(n == 8 ? std::string_view(value, 8) : std::string_view("********"));
        }
    }
}

// " SUBM"/" SUBK ": returns the kind character.
char describe_pair_fraction(RowBuilder& row, int p, int slot, int t)
{
    const auto x = [slot](int i) { return entry(slot, i); };
    const int n = t;
    // A nonzero entry 2n - 1 marks a reciprocal parameter: entries 1 to 4 are two constituents
    // from each side of the colon, and 5 to 8 are their exponents in the same order.
    if (x(2 * n - 1) != 0) {
        row.single("^[ ]", x(5));
        row.text("-");
        row.number(x(2));
        row.single("^[ ]", x(6));
        row.text(" : ");
        row.number(x(3));
        row.single("^[ ]", x(7));
        row.text("-");
        row.number(x(4));
        row.single("^[ ]", x(8));
        return 'R';
    }
    // Otherwise n - 1 constituents mix on one sublattice, with exponents in entries n to 2n - 2,
    // and entry 2n is the lone constituent of the other. For n = 3, entries 1, 2, 1, 2, 0, 4 give
    // "(1)^[1]-(2)^[2] : (4)" when constituents 1 and 2 are on the first sublattice.
    const auto series = [&] {
        row.single("^[ ]", x(n));
        for (int k = 2; k <= n - 1; ++k) {
            row.text("-");
            row.number(x(k));
            row.single("^[ ]", x(n + k - 1));
        }
    };
    // The first sublattice is written before the colon. When the mixing constituents are not on
    // it, describe_parameter has already placed the lone entry 2n, and the series follows the
    // colon.
    if (sublattice_of_number(p, x(1)) == 1) {
        series();
        row.text(" : ");
        row.number(x(2 * n));
    } else {
        row.text(" : ");
        row.number(x(1));
        series();
    }
    return single_column(n - 1);
}

// " SUBG"/" SUBQ": returns the kind character.
char describe_quadruplet(RowBuilder& row, int p, int slot, int t)
{
    // Entries 1 and 2 are the pair before the colon, 3 and 4 the pair after it. A pair's second
    // member is written when it exceeds the first, so an equal pair shows one constituent. With t
    // = 2, entries 1, 2, 4, 4, 2 and index slots 1 and 0, the row is "(1)^[2]-(2) : (4)".
    const auto x = [slot](int i) { return entry(slot, i); };
    const char letter = parameter_index_tables.quadruplet_parameter_tag[slot];
    const int e1 = parameter_index_tables.parameter_slot(slot, 1);
    const int e2 = parameter_index_tables.parameter_slot(slot, 2);
    const auto named = [&](int v) { return v == e1 || v == e2; };
    // The first member of a pair gets exponent entry 5 if an index slot names it or, for a
    // ternary, if its pair has two different members.
    const auto after_first = [&](int i) {
        if (named(x(i)) || (t == 3 && x(i) < x(i + 1))) row.single("^[ ]", x(5));
    };
    const auto after_second = [&](int i, int sublattice) {
        if (t != 3) {
            if (named(x(i))) row.single("^[ ]", x(5));
            return;
        }
        row.single("^[ ]", x(6));
        // A ternary's third constituent comes from the index slots, not from entries 1 to 4, and
        // is added on the sublattice it belongs to. With bounds 3 and 5, entries 1, 2, 4, 4, 1, 2,
        // 1 and index slots 3 and 0 give "(1)^[1]-(2)^[2]-(3)^[1] : (4)".
        const int m = std::max(e1, e2);
        if (m >= 1 && sublattice_of_number(p, m) == sublattice) {
            row.text("-");
            row.number(m);
            row.single("^[ ]", x(7));
        }
    };
    after_first(1);
    if (x(2) > x(1)) {
        row.text("-");
        row.number(x(2));
        after_second(2, 1);
    }
    row.text(" : ");
    row.number(x(3));
    after_first(3);
    if (x(4) > x(3)) {
        row.text("-");
        row.number(x(4));
        after_second(4, 2);
    }
    switch (letter) {
    case 'B': row.text(" (Bragg-Williams)"); break;
    case 'G': row.text(" (Guts)"); break;
    case 'H': row.text(" (Bragg-Williams-Hillert)"); break;
    case 'Q': row.text(" (Quasichemical)"); break;
    case 'R': row.text(" (Reciprocal)"); break;
    default: row.text(" (Reciprocal-Kun)"); break;
    }
    // K and R appear as the kind character themselves; the other tags show the order t - 1 and are
    // told apart by the text in parentheses.
    if (letter == 'K' || letter == 'R') return letter;
    return single_column(t - 1);
}

// Constituents joined by "-" within a sublattice and " : " where a later one begins.
void describe_by_sublattice(RowBuilder& row, int p, const std::int32_t* list, int n)
{
    // Starts at the second constituent because the first is already in the row. With bounds 2 and
    // 4, the list 1, 2, 3 adds "-(2) : (3)"; skipping a whole sublattice still adds a single
    // colon.
    for (int k = 2; k <= n; ++k) {
        const bool later = sublattice_of_number(p, list[k - 1]) > sublattice_of_number(p, list[k - 2]);
        row.text(later ? " : " : "-");
        row.number(list[k - 1]);
    }
}

}  // namespace

// Returns the phase index, or 0 once an error is in info. The index is checked first because the
// later tests use it to read the phase tables. Error 402 means the phase is not a mixture, 403
// that its constituent range is empty.
std::int32_t check_parameter_phase(std::int32_t indexp, std::int32_t* info)
{
    const std::int32_t p = check_phase_index(indexp, info);
    if (p == 0) return 0;
    if (!is_mixture_phase(p)) {
        report_error(402, " ", 1, indexp, info);
        return 0;
    }
    if (phase_table.last_constituent[p] < phase_table.first_constituent[p]) {
        report_error(403, " ", 1, 1, info);
        return 0;
    }
    return p;
}

// Number of consecutive slots one parameter occupies, which is also its number of value rows. It
// is at least 1 even for bad data, because the walks over the slots advance by it and a zero step
// would not end.
int parameter_slots(ParameterKind kind, int slot)
{
    if (kind == ParameterKind::gibbs) {
        if (slot < 1 || slot > kMaxExcessCoefficients) return 1;
        return std::max(parameter_index_tables.parameter_term_count[slot], 1);
    }
    if (slot < 1 || slot > kMaxMagneticCoefficients) return 1;
    const int n = excess_parameter_data.magnetic_constituent_count[slot];
    if (n < 0 || n + 1 > kMaxParameterEntries) return 1;
    // The row count of a magnetic term is stored right behind its constituents: with two
    // constituents it is entry 3.
    return std::max(excess_parameter_data.magnetic_constituents(slot, n + 1), 1);
}

namespace {

struct SlotRange {
    int first = 1;
    int last = 0;
};

// The range is cut to the table limits. A phase without parameters has its last slot below its
// first, so loops over the range do not run.
SlotRange slots_of(int p, ParameterKind kind)
{
    const auto& data = excess_parameter_data;
    if (kind == ParameterKind::gibbs) {
        return {std::max(data.first_parameter[p], 1), std::min(data.last_parameter[p], kMaxExcessCoefficients)};
    }
    return {std::max(data.first_magnetic_term[p], 1), std::min(data.last_magnetic_term[p], kMaxMagneticCoefficients)};
}

}  // namespace

// Finds the slot where parameter `number` begins by walking from one parameter to the next. If the
// range starts at slot 5 and the parameters take 2, 1 and 1 slots, number 3 begins at 8. A number
// below 1 or past the last gives 0.
int parameter_first_slot(int p, ParameterKind kind, int number)
{
    const SlotRange r = slots_of(p, kind);
    int count = 0;
    for (int k = r.first; k <= r.last; k += parameter_slots(kind, k)) {
        if (++count == number) return k;
    }
    return 0;
}

// Takes the same steps as parameter_first_slot, so each number from 1 to this count has a slot
// there.
int parameter_count(int p, ParameterKind kind)
{
    const SlotRange r = slots_of(p, kind);
    int count = 0;
    for (int k = r.first; k <= r.last; k += parameter_slots(kind, k)) ++count;
    return count;
}

// At least 1 in either case, so kind characters computed as constituents minus sublattices plus 1
// also work for phases without sublattices.
int parameter_sublattices(int p)
{
    if (!phase_attributes.sublattice_phase[p]) return 1;
    return std::clamp(sublattice_table.sublattice_count[p], 1, kMaxSublattices);
}

// Highest constituent number, counted within the phase, that belongs to sublattices 1 to s.
// Without sublattices s is ignored and the whole phase is one range; otherwise s is clamped, so
// asking past the last sublattice returns the last bound.
int sublattice_bound(int p, int s)
{
    if (!phase_attributes.sublattice_phase[p]) {
        return phase_table.last_constituent[p] - phase_table.constituent_offset[p];
    }
    return sublattice_table.sublattice_cumulative_count(p, std::clamp(s, 0, parameter_sublattices(p)));
}

// Composes the row of the parameter at `slot` of phase p in the shared line, numbered with the
// row counter; leaves its length in the line length.
void describe_parameter(int p, int slot, ParameterKind kind)
{
    ListingLine& line = text_line_buffer.line;
    line.blank();
    constexpr std::string_view kHead = "    : *  ( )";
    for (int i = 1; i <= static_cast<int>(kHead.size()); ++i) line[i] = kHead[static_cast<std::size_t>(i - 1)];
    char counter[8];
    // The caller sets the row counter before the call; numbers above 9999 show as asterisks to
    // keep the four columns.
    const int r = text_line_buffer.row_counter;
    if (r >= 0 && r <= 9999) {
        std::snprintf(counter, sizeof counter, "%4d", r);
    } else {
        std::snprintf(counter, sizeof counter, "****");
    }
    for (int i = 1; i <= 4; ++i) line[i] = counter[i - 1];
    RowBuilder row(static_cast<int>(kHead.size()));
    // Fills the blank in column 11 of the head. It runs before the rest of the row is appended,
    // and the builder is restarted with the grown length so that later pieces follow the closing
    // parenthesis.
    const auto first = [&row](int v) {
        row = RowBuilder(row.length() + insert_integer_at_column(kFirstConstituentColumn, v));
    };

    char kind_character = '*';
    if (kind == ParameterKind::magnetic) {
        const auto& data = excess_parameter_data;
        const int n = std::clamp(data.magnetic_constituent_count[slot], 0, kMaxParameterEntries);
        std::int32_t list[kMaxParameterEntries] = {};
        for (int i = 1; i <= n; ++i) list[i - 1] = data.magnetic_constituents(slot, i);
        // Apart from kind 5, the order is the number of constituents beyond one per sublattice,
        // plus 1: three constituents on two sublattices give 2.
        kind_character = parameter_index_tables.magnetic_kind[slot] == 5
                             ? 'R'
                             : single_column(n - parameter_sublattices(p) + 1);
        first(list[0]);
        // Each later sublattice is entered once its bound is passed.
        int current = 1;
        for (int k = 2; k <= n; ++k) {
            if (list[k - 1] > sublattice_bound(p, current)) {
                row.text(" : ");
                ++current;
            } else {
                row.text("-");
            }
            row.number(list[k - 1]);
        }
    } else {
        // The hundreds of the type code are not part of the type: 103 is described as type 3, and
        // TQGPAR reads codes from 100 on as carrying a second set of coefficients.
        const int t = excess_parameter_data.parameter_type_code[slot] % 100;
        const ModelKind& model = model_kind(p);
        if (!model.in(ModelGroup::sub)) {
            kind_character = single_column(t);
            if (model.in(ModelGroup::q) && !model.is(ModelFamily::qkto) && !model.is(ModelFamily::qusl) && t == 3) {
                first(entry(slot, 2));
            } else {
                first(entry(slot, 1));
            }
            if (model.in(ModelGroup::q)) {
                describe_quasichemical(row, p, slot, t);
            } else {
                describe_plain(row, p, slot, t);
            }
        } else if (model.is(ModelFamily::subm) || model.is_plain(ModelFamily::subk)) {
            // Repeats the choice made in describe_pair_fraction, which expects the constituent
            // that opens the row to be in place. Changing one test without the other would repeat
            // or lose a constituent.
            const bool reciprocal = entry(slot, 2 * t - 1) != 0;
            if (reciprocal || sublattice_of_number(p, entry(slot, 1)) == 1) {
                first(entry(slot, 1));
            } else {
                first(entry(slot, 2 * t));
            }
            kind_character = describe_pair_fraction(row, p, slot, t);
        } else if (model.is(ModelFamily::subg) || model.is(ModelFamily::subq)) {
            first(entry(slot, 1));
            kind_character = describe_quadruplet(row, p, slot, t);
        } else {
            const int kind_class = parameter_index_tables.parameter_kind[slot];
            if (kind_class <= 0) {
                kind_character = single_column(t);
            } else if (kind_class == 5) {
                kind_character = 'R';
            } else {
                kind_character = single_column(t - parameter_sublattices(p) + 1);
            }
            const int n = std::clamp(t, 0, kMaxParameterEntries);
            std::int32_t list[kMaxParameterEntries] = {};
            for (int i = 1; i <= n; ++i) list[i - 1] = entry(slot, i);
            first(list[0]);
            describe_by_sublattice(row, p, list, n);
        }
    }
    // Column 8 lies left of the first insertion point, so no shift has moved it and it can be
    // filled last.
    line[kKindColumn] = kind_character;
    text_line_buffer.line_length = row.length();
}

}  // namespace qv

namespace {

using qv::ParameterKind;

// The common steps of the four parameter routines: frame, ASCII data, phase, keyword.
bool enter_parameter_routine(std::string_view name, const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len,
                             int32_t* INFO, std::int32_t* phase, ParameterKind* kind)
{
    using namespace qv;
    // The frame comes first because it clears INFO and records the routine name; after that the
    // first failing check leaves its error in INFO. The phase and kind are valid for the caller
    // only on true.
    if (!enter_routine(name, StateNeed::data_read, INFO)) return false;
    if (!data_file_flags.ascii_flag) {
        report_error(1000, " ", 1, 0, INFO);
        return false;
    }
    *phase = check_parameter_phase(*INDEXP, INFO);
    if (*phase == 0) return false;
    const int keyword = match_option(kParameterTable, OPTION, OPTION_len, INFO);
    if (keyword == 0) return false;
    *kind = keyword == 1 ? ParameterKind::gibbs : ParameterKind::magnetic;
    return true;
}

void report_none(ParameterKind kind, int32_t* INFO)
{
    qv::report_error(kind == ParameterKind::gibbs ? 1008 : 1009, " ", 1, 0, INFO);
}

// Copies the shared line into a caller's row of `len` characters, blank-padded or cut.
void copy_line(char* row, int64_t len)
{
    qv::copy_to_field(qv::text_line_buffer.line.view(), row, len);
}

}  // namespace

// A phase without parameters is a valid answer here, NPAR = 0, whereas TQLPAR and TQGPAR report an
// error for it.
extern "C" QV_API void TQNPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, int32_t* NPAR,
                              int32_t* INFO)
{
    std::int32_t p = 0;
    ParameterKind kind{};
    if (!enter_parameter_routine("TQNPAR", INDEXP, OPTION, OPTION_len, INFO, &p, &kind)) return;
    *NPAR = qv::parameter_count(p, kind);
}

extern "C" QV_API void TQLPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, int32_t* NOPAR,
                              char* CHRPAR, int64_t CHRPAR_len, int32_t* LGTPAR, int32_t* INFO)
{
    using namespace qv;
    std::int32_t p = 0;
    ParameterKind kind{};
    if (!enter_parameter_routine("TQLPAR", INDEXP, OPTION, OPTION_len, INFO, &p, &kind)) return;
    const int count = parameter_count(p, kind);
    text_line_buffer.row_counter = 0;
    if (count == 0) {
        *NOPAR = 0;
        return report_none(kind, INFO);
    }
    // Rows lie end to end in CHRPAR without terminators, so this length is also the stride. The
    // caller provides room for as many rows, and as many LGTPAR elements, as TQNPAR counts.
    const int row_length = CHRPAR_len < 0 ? 0 : static_cast<int>(std::min<int64_t>(CHRPAR_len, 1 << 20));
    for (int number = 1; number <= count; ++number) {
        text_line_buffer.row_counter = number;
        describe_parameter(p, parameter_first_slot(p, kind, number), kind);
        copy_line(CHRPAR + static_cast<std::ptrdiff_t>(number - 1) * row_length, row_length);
        // This is the length of the composed line, which can exceed the row length when the row
        // was cut.
        LGTPAR[number - 1] = text_line_buffer.line_length;
    }
    *NOPAR = count;
}

extern "C" QV_API void TQIPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, const int32_t* INDEXX,
                              char* CHRPAR, int64_t CHRPAR_len, int32_t* LGTPAR, int32_t* NOEXPR, int32_t* INFO)
{
    using namespace qv;
    std::int32_t p = 0;
    ParameterKind kind{};
    if (!enter_parameter_routine("TQIPAR", INDEXP, OPTION, OPTION_len, INFO, &p, &kind)) return;
    // An index below 1 and one past the last parameter both end as slot 0, and so as error 1022.
    const int slot = *INDEXX >= 1 ? parameter_first_slot(p, kind, *INDEXX) : 0;
    if (slot == 0) return report_error(1022, " ", 1, *INDEXX, INFO);
    text_line_buffer.row_counter = *INDEXX;
    describe_parameter(p, slot, kind);
    copy_line(CHRPAR, CHRPAR_len);
    *LGTPAR = text_line_buffer.line_length;
    *NOEXPR = parameter_slots(kind, slot);
}

extern "C" QV_API void TQGPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, const int32_t* INDEXX,
                              int32_t* NOEXPR, int32_t* NVALA, double* VALA, int32_t* INFO)
{
    using namespace qv;
    std::int32_t p = 0;
    ParameterKind kind{};
    if (!enter_parameter_routine("TQGPAR", INDEXP, OPTION, OPTION_len, INFO, &p, &kind)) return;
    if (parameter_count(p, kind) == 0) return report_none(kind, INFO);
    const int slot = *INDEXX >= 1 ? parameter_first_slot(p, kind, *INDEXX) : 0;
    const int rows = slot == 0 ? 0 : parameter_slots(kind, slot);
    // The caller's array has 20 rows; a longer parameter (possible only from a data-file) is
    // refused rather than cut.
    if (slot == 0 || rows > kValueRows) return report_error(1021, " ", 1, *INDEXX, INFO);
    // Values are stored column by column with a fixed stride of 20, however many rows are filled:
    // row 2 of column 3 is VALA[41].
    const auto at = [VALA](int i, int j) -> double& { return VALA[(i - 1) + kValueRows * (j - 1)]; };
    const auto& data = excess_parameter_data;
    *NOEXPR = rows;
    if (kind == ParameterKind::magnetic) {
        *NVALA = 2;
        for (int i = 1; i <= rows; ++i) {
            at(i, 1) = data.magnetic_value_1[slot + i - 1];
            at(i, 2) = data.magnetic_value_2[slot + i - 1];
        }
        return;
    }
    const int k = std::clamp(data.excess_term_count, 0, kMaxExcessTermList);
    *NVALA = k;
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= k; ++j) at(i, j) = data.parameter_coefficient(slot + i - 1, j);
    }
    if (model_kind(p).is(ModelFamily::subg) || model_kind(p).is(ModelFamily::subq)) {
        *NVALA = k + 12;
        for (int m = 1; m <= kMaxExtraTerms; ++m) {
            // The extra terms follow the k ordinary columns as pairs of coefficient and exponent:
            // term 1 in columns k + 1 and k + 2, term 2 in k + 3 and k + 4. They belong to the
            // whole parameter, so row 1 alone is written.
            at(1, k + 2 * m - 1) = data.parameter_coefficient(slot, kGibbsTermColumns + m);
            at(1, k + 2 * m) = data.parameter_exponent(slot, m);
        }
    } else if (data.parameter_type_code[slot] >= 100) {
        *NVALA = 2 * k;
        for (int i = 1; i <= rows; ++i) {
            // The second set of coefficients goes right behind the first: with k = 6, columns 7 to
            // 12.
            for (int j = 1; j <= k; ++j) at(i, k + j) = data.parameter_coefficient(slot + i - 1, kGibbsTermColumns + j);
        }
    }
}

extern "C" QV_API void TQNEXC(const int32_t* INDEXP, int32_t* NEXC, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQNEXC", StateNeed::data_read, INFO)) return;
    const std::int32_t p = check_phase_index(*INDEXP, INFO);
    if (p == 0) return;
    // Unlike the parameter routines, this one answers 0 without an error for a phase that is not a
    // mixture.
    if (!is_mixture_phase(p)) {
        *NEXC = 0;
        return;
    }
    if (phase_table.last_constituent[p] < phase_table.first_constituent[p]) return report_error(403, " ", 1, 1, INFO);
    *NEXC = std::max(excess_parameter_data.last_designation[p] - excess_parameter_data.first_designation[p] + 1, 0);
}

extern "C" QV_API void TQEKTM(const int32_t* INDEXP, const int32_t* INDEXE, int32_t* INDEXN, int32_t* INDEXT,
                              int32_t* INDEXA, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQEKTM", StateNeed::data_read, INFO)) return;
    const std::int32_t p = check_parameter_phase(*INDEXP, INFO);
    if (p == 0) return;
    const auto& data = excess_parameter_data;
    const int count = data.last_designation[p] - data.first_designation[p] + 1;
    if (*INDEXE < 1 || *INDEXE > count) return report_error(1022, " ", 1, *INDEXE, INFO);
    // INDEXE counts within the phase: if its designations start at 7, INDEXE = 3 reads number 9.
    const int d = data.first_designation[p] + *INDEXE - 1;
    for (int i = 1; i <= kDesignationMembers; ++i) INDEXN[i - 1] = data.designation_member_as_read(d, i);
    // The fixed member goes into the fourth element, so INDEXN needs room for at least four.
    INDEXN[3] = data.designation_fixed_member[d];
    for (int m = 1; m <= kDesignationMembers; ++m) {
        const auto& mark = data.designation_text(d, m);
        // The first character decides the type in INDEXT. INDEXA is -1 for K and M, but a number
        // can also be -1, so a caller has to look at INDEXT first.
        if (mark[1] == 'K') {
            INDEXT[m - 1] = 1;
            INDEXA[m - 1] = -1;
        } else if (mark[1] == 'M') {
            INDEXT[m - 1] = 2;
            INDEXA[m - 1] = -1;
        } else {
            // The integer of characters 2 to 5; blanks read as nothing.
            INDEXT[m - 1] = 3;
            int value = 0;
            bool negative = false;
            for (int c = 2; c <= kDesignationTextWidth; ++c) {
                const char ch = mark[c];
                // A minus sign in any of these positions negates the number, and other non-digits
                // are skipped: " -12" gives -12.
                if (ch == '-') negative = true;
                if (ch >= '0' && ch <= '9') value = value * 10 + (ch - '0');
            }
            INDEXA[m - 1] = negative ? -value : value;
        }
    }
}
