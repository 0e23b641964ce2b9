// The settings listing of TQSHOW and the pressure, volume and temperature lines of the listings.
#include "listings/settings_listing.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "setup/unit_labels.hpp"
#include "data/utilities.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/conditions.hpp"
#include "messages/error_reporter.hpp"
#include "messages/io_settings.hpp"
#include "messages/message_buffer.hpp"
#include "listings/number_formatting.hpp"
#include "models/model_records.hpp"
#include "properties/fluid_eos.hpp"
#include "setup/unit_settings.hpp"
#include "platform/file_units.hpp"
#include "platform/number_edit.hpp"

namespace qv {
namespace {

// Target kinds and target variables the listing tells apart.

// Label text of a condition: columns 16 to 29 of the label field, "=" in column 30.
constexpr int kLabelTextColumn = 16;
// Columns 16 to 29 leave 14 characters for the text, so "AMOUNT/" has room for a unit of 7
// characters and "POTENTIAL/" for one of 4; anything longer is cut.
constexpr int kLabelTextEnd = 29;
constexpr int kLabelEqualsColumn = 30;

// A line of a stream name (150 characters) and its lead blank is the longest one written.
constexpr int kLineCapacity = 2 * kListingLineWidth;


// The three status tests share no character, so one status never counts both as entered and as
// dormant or eliminated.
bool is_entered(char c) { return c == ' ' || c == '+'; }
bool is_dormant(char c) { return c == '!' || c == '-'; }
bool is_eliminated(char c) { return c == '#' || c == '?'; }

// Columns first..last of a text, within its width.
template <int N>
std::string_view columns(const FixedText<N>& text, int first, int last)
{
    // Columns count from 1 and are clamped before they become an offset and a length: columns 2 to
    // 5 give offset 1 and 4 characters. Label columns read from the settings therefore cannot
    // reach outside the text, and a reversed range gives an empty view.
    first = std::max(first, 1);
    last = std::min(last, N);
    if (last < first) return {};
    return text.view().substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

std::string_view pressure_label()
{
    // The view points into unit_settings and is not trimmed; it holds only as long as the label
    // there stays unchanged.
    return columns(unit_settings.pressure_label, unit_settings.pressure_label_first,
                   unit_settings.pressure_label_last);
}
std::string_view volume_label()
{
    // The end is fixed at column 3 instead of being read from a setting, so trailing blanks have
    // to be cut afterwards.
    const std::string_view label = columns(unit_settings.volume_label, unit_settings.volume_label_first, 3);
    return label.substr(0, static_cast<std::size_t>(trimmed_length(label)));
}
std::string_view energy_label()
{
    return columns(unit_settings.energy_label, unit_settings.energy_label_first, unit_settings.energy_label_last);
}
std::string_view entropy_label() { return unit_settings.entropy_label.trimmed(); }
std::string_view amount_label()
{
    return columns(unit_settings.amount_label, unit_settings.amount_label_first, unit_settings.amount_label_last);
}
std::string_view temperature_letter() { return unit_settings.temperature_letter.view(); }

// Slots and phases count from 1, and 0 or a negative number means no entry. Numbers taken from
// conditions and targets are tested here before they index a table.
bool valid_slot(std::int32_t j) { return j >= 1 && j <= kMaxSlots; }
bool valid_phase(std::int32_t p) { return p >= 1 && p <= kMaxPhases; }

// The name of a phase with its lead blank.
std::string_view phase_name(std::int32_t p)
{
    return columns(phase_table.phase_name[p], 1, phase_table.phase_name_length[p]);
}

// A constituent's name, for a mixture constituent followed by "/", its phase and "/".
std::string_view listing_name(std::int32_t j)
{
    // Column 1 of the full name is left out, so callers write the lead blank themselves.
    // phase_name starts at column 1 and brings its own.
    return columns(species_table.full_name[j], 2, species_table.full_name_length[j]);
}

// One line assembled in a fixed buffer and written as one record. After a failed write nothing
// more is written.
class ListingWriter {
public:
    explicit ListingWriter(std::int32_t unit) : unit_(unit) {}

    // The field writers below all pass their characters through here and return the writer, so a
    // line can be built as one chain that ends in end_line.
    ListingWriter& text(std::string_view s)
    {
        for (const char c : s) put(c);
        return *this;
    }
    ListingWriter& blanks(int n)
    {
        for (int i = 0; i < n; ++i) put(' ');
        return *this;
    }
    ListingWriter& fixed(int w, int d, double v)
    {
        // The number is edited into a local field and appended as exactly w characters, lead
        // blanks included. The width must not exceed kMaxEditWidth, the size of that field.
        char field[kMaxEditWidth];
        edit_fixed(field, w, d, v);
        return text({field, static_cast<std::size_t>(w)});
    }
    ListingWriter& exponent(int w, int d, double v)
    {
        char field[kMaxEditWidth];
        edit_exponent(field, w, d, v);
        return text({field, static_cast<std::size_t>(w)});
    }
    ListingWriter& integer(int w, std::int64_t v)
    {
        char field[kMaxEditWidth];
        edit_integer(field, w, v);
        return text({field, static_cast<std::size_t>(w)});
    }

    // Writes the line and starts the next one.
    void end_line()
    {
        // The first failure clears ok_ for good. Later lines are still assembled but then dropped,
        // which lets the section writers run on without testing each line.
        if (ok_ && write_record(unit_, {buffer_, static_cast<std::size_t>(length_)}) != IoResult::ok) ok_ = false;
        length_ = 0;
    }
    // This writes a record of length 0, whereas blank_line writes one holding a single blank. Both
    // expect that no text is pending, since pending characters would go out with the record.
    void empty_line() { end_line(); }
    void blank_line() { blanks(1).end_line(); }

    // Marks a line written by another writer of the same unit.
    void record(bool written) { ok_ = ok_ && written; }

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] std::int32_t unit() const { return unit_; }

private:
    void put(char c)
    {
        // Characters past the capacity are dropped, so an overlong line is cut and the buffer is
        // never overrun.
        if (length_ < kLineCapacity) buffer_[length_++] = c;
    }

    std::int32_t unit_;
    bool ok_ = true;
    int length_ = 0;
    // The buffer is left uninitialized; only its first length_ characters are ever read.
    char buffer_[kLineCapacity];
};

// " P =" or, for the searched variable of a target calculation, " *P =": the lead of a line and
// the column its number goes into.
int start_line(char letter, bool searched)
{
    // The line is built in the shared text_line_buffer, which must be blanked first because it
    // still holds the previous line. For " P =" the letter is in column 2, "=" in column 4 and the
    // number starts in column 5; with "*" in column 2 these become 3, 5 and 6.
    ListingLine& line = text_line_buffer.line;
    line.blank();
    int c = 2;
    if (searched) line[c++] = '*';
    line[c] = letter;
    line[c + 2] = '=';
    return c + 3;
}

// Appends one blank and `label` to the line after its last non-blank, and writes it.
bool finish_line(std::int32_t unit, std::string_view label)
{
    ListingLine& line = text_line_buffer.line;
    // The length is measured from the text, not passed in, so the number formatters need not
    // report how wide their output was. Blanks they leave at the end are overwritten by the label.
    int length = trimmed_length(line.view());
    if (length < kListingLineWidth) line[++length] = ' ';
    for (const char c : label) {
        // A label that does not fit within the listing width is cut at its end.
        if (length < kListingLineWidth) line[++length] = c;
    }
    return write_record(unit, line.view().substr(0, static_cast<std::size_t>(length))) == IoResult::ok;
}

bool pressure_line(std::int32_t unit)
{
    const auto& control = calculation_control;
    // When mapping end points are sought the variable is not marked with "*", even if it is the
    // target variable. The volume and temperature lines follow the same rule.
    const bool end_point = control.target.is(TargetKind::map_end_points);
    const int c = start_line('P', control.target_variable == TargetVariable::pressure && !end_point);
    // The number must go in after start_line, which blanks the buffer, and before finish_line,
    // which looks for the last non-blank.
    format_real_field(RealInsert::in_place, c, control.pressure * internal_to_user(UnitKind::pressure), 0);
    return finish_line(unit, pressure_label());
}

// A given volume is shown as given; otherwise the volume of the last result. The given volume
// is not copied into the result: a listing must leave the results as they are.
bool volume_line(std::int32_t unit)
{
    const auto& control = calculation_control;
    // Zero or a negative volume counts as not given.
    const double volume = control.volume > 0.0 ? control.volume : control.total_volume;
    const bool end_point = control.target.is(TargetKind::map_end_points);
    const int c = start_line('V', control.target_variable == TargetVariable::volume && !end_point);
    format_real_field(RealInsert::in_place, c, volume * internal_to_user(UnitKind::volume), 0);
    return finish_line(unit, volume_label());
}

bool temperature_line(std::int32_t unit)
{
    const auto& control = calculation_control;
    const int c =
        start_line('T', control.target_variable == TargetVariable::temperature && !control.target.is(TargetKind::map_end_points));
    double t = control.temperature;
    // The stored temperature is in kelvins: 298.15 becomes 25 for unit 1 and 298.15 * 1.8 - 459.67
    // = 77 for unit 2. Any other unit number leaves it in kelvins.
    switch (unit_settings.temperature_unit) {
    case 1: t = control.temperature - 273.15; break;
    case 2: t = control.temperature * 1.8 - 459.67; break;
    default: break;
    }
    format_real_field_short(c, t);
    return finish_line(unit, temperature_letter());
}

void write_system_units(ListingWriter& out)
{
    const auto& u = unit_settings;
    // The section is left out only while all five unit numbers are 0. One changed unit is enough
    // to list all five labels.
    if (u.pressure_unit == 0 && u.volume_unit == 0 && u.temperature_unit == 0 && u.energy_unit == 0 &&
        u.amount_unit == 0) {
        return;
    }
    out.text(" SYSTEM UNITS:").end_line();
    out.text(" Pressure     : ").text(pressure_label()).end_line();
    out.text(" Volume       : ").text(volume_label()).end_line();
    out.text(" Temperature  : ").text(temperature_letter()).end_line();
    out.text(" Energy       : ").text(energy_label()).end_line();
    out.text(" Amount       : ").text(amount_label()).end_line();
    out.blank_line();
}

void write_target_limits(ListingWriter& out)
{
    // The limits come in pairs of lower index and upper index: 1 and 2 for pressure, 3 and 4 for
    // volume, 5 and 6 for temperature. They are printed as stored, in the fixed units named in the
    // headings, whatever units the user has chosen.
    const auto& limits = target_limits;
    bool changed = false;
    // Written as "not equal" so that a NaN limit counts as changed.
    for (int i = 1; i <= kTargetLimitCount; ++i) changed = changed || !(limits.limit[i] == limits.default_limit[i]);
    if (!changed) return;
    out.text(" TARGET LIMITS:").end_line();
    out.text(" Pressure/bar :").exponent(12, 5, limits.limit[1]).blanks(1).exponent(12, 5, limits.limit[2]).end_line();
    out.text(" Volume/dm3   :").exponent(12, 5, limits.limit[3]).blanks(1).exponent(12, 5, limits.limit[4]).end_line();
    out.text(" Temperature/K:").fixed(8, 2, limits.limit[5]).fixed(13, 2, limits.limit[6]).end_line();
    out.empty_line();
}

void write_temperature(ListingWriter& out)
{
    const auto& control = calculation_control;
    const auto& mapping = mapping_settings;
    // A temperature that is being searched for has no given value to show, so nothing is written.
    // A mapping target is the exception and goes on.
    if (control.target_variable == TargetVariable::temperature && !control.target.is_mapping()) return;
    // A zero step means that there is a single temperature and no range.
    if (mapping.mapping_temperature_difference == 0.0) {
        const bool end_point = control.target.is(TargetKind::map_end_points);
        // Because of the return above, this can be true only for a mapping target other than the
        // end-point one.
        const bool searched = control.target_variable == TargetVariable::temperature && !end_point;
        out.text(searched ? " *T" : " T")
            .text(" =")
            .fixed(14, 8, convert_temperature(control.temperature, TemperatureConversion::to_user))
            .blanks(1)
            .text(temperature_letter())
            .end_line();
        return;
    }
    // The step is a difference in kelvins and is shown as such.
    out.text(" T <START,END,STEP> =")
        .fixed(8, 2, convert_temperature(mapping.mapping_start_temperature, TemperatureConversion::to_user))
        .fixed(9, 2, convert_temperature(mapping.mapping_end_temperature, TemperatureConversion::to_user))
        .fixed(9, 2, mapping.mapping_temperature_difference)
        .blanks(1)
        .text(temperature_letter())
        .end_line();
}

void write_pressure_or_volume(ListingWriter& out)
{
    const auto& control = calculation_control;
    const auto& mapping = mapping_settings;
    const bool searched = control.target_variable == TargetVariable::pressure || control.target_variable == TargetVariable::volume;
    // Pressure and volume share this place in the listing, so a search for either one suppresses
    // the line.
    if (searched && !control.target.is_mapping()) return;
    // A ratio other than 1 selects the pressure range. Start and end are converted to the user's
    // unit, while the ratio has no unit and is printed as stored.
    if (mapping.mapping_ratio != 1.0) {
        const double f = internal_to_user(UnitKind::pressure);
        out.text(" P <START,END,FACTOR> =")
            .exponent(12, 5, mapping.mapping_start * f)
            .blanks(1)
            .exponent(12, 5, mapping.mapping_end * f)
            .blanks(1)
            .exponent(12, 5, mapping.mapping_ratio)
            .blanks(1)
            .text(pressure_label())
            .end_line();
    } else if (mapping.mapping_end > mapping.mapping_start && control.volume != 0.0) {
        // The mapping range outlives its mapping (neither TQINI nor a later P clears it), so a
        // volume mapping is taken only while a volume is given.
        const double g = internal_to_user(UnitKind::volume);
        // The factor is found from the two ends, for example 2 for a range from 1 to 2. It needs
        // no conversion because the unit cancels.
        out.text(" V <START,END,FACTOR> =")
            .exponent(12, 5, mapping.mapping_start * g)
            .blanks(1)
            .exponent(12, 5, mapping.mapping_end * g)
            .blanks(1)
            .exponent(12, 5, mapping.mapping_end / mapping.mapping_start)
            .blanks(1)
            .text(volume_label())
            .end_line();
    } else if (out.ok()) {
        // These lines are built in text_line_buffer and bypass the writer's own buffer, which is
        // empty at this point. The writer is asked first so that nothing follows a failed record,
        // and it is told the outcome so that a failure here is reported at the end.
        out.record(control.volume == 0.0 ? pressure_line(out.unit()) : volume_line(out.unit()));
    }
}

// Whether the stream of condition i was met at an earlier condition.
bool stream_listed_before(int i)
{
    // Only earlier conditions are compared, so the first condition of a stream always gives false
    // and the stream is listed there.
    for (int earlier = 1; earlier < i; ++earlier) {
        if (stream_table.condition_stream[earlier] == stream_table.condition_stream[i]) return true;
    }
    return false;
}

// A stream of this name stands for input without a stream of its own.
bool is_unnamed_stream(const StreamName& name) { return name.trimmed() == "000000000000000000000000"; }

void write_streams(ListingWriter& out, int count)
{
    const double f = internal_to_user(UnitKind::pressure);
    out.empty_line();
    out.text(" STREAM NAME             STREAM NUMBER   TEMPERATURE/")
        .text(temperature_letter())
        .text(mapping_settings.pressure_heading.view())
        .end_line();
    for (int i = 1; i <= count; ++i) {
        const std::int32_t s = stream_table.condition_stream[i];
        // Conditions with the streams 1, 1 and 2 give one entry each for 1 and 2. The range test
        // comes first because the number indexes the stream tables below.
        if (s < 1 || s > kMaxStreams || stream_listed_before(i)) continue;
        if (is_unnamed_stream(stream_table.stream_name[s])) continue;
        // The name has a line to itself because it can be far longer than the heading's name
        // column. The 25 blanks on the next line then put the stream number in columns 26 to 32.
        out.blanks(1).text(stream_table.stream_name[s].trimmed()).end_line();
        out.blanks(25)
            .integer(7, s)
            .blanks(9)
            .fixed(10, 2, convert_temperature(stream_table.stream_temperature[s], TemperatureConversion::to_user))
            .blanks(6)
            .exponent(11, 4, stream_table.stream_pressure[s] * f)
            .end_line();
    }
}

// Builds the label of a condition in the label field: 15 blanks, the label text, "=".
void build_condition_label(std::int32_t j, ConditionKind kind)
{
    FixedText<kNameWorkWidth>& field = name_work_buffer.label_field;
    // The field is a shared work area and may hold an earlier label, so it is blanked before the
    // new text goes in.
    field.blank();
    char text[kLabelTextEnd - kLabelTextColumn + 1];
    int n = 0;
    const auto append = [&](std::string_view s) {
        for (const char c : s) {
            // Characters beyond the 14 of the label text are dropped here, which keeps the copy
            // below from reaching the "=" in column 30.
            if (n < static_cast<int>(sizeof text)) text[n++] = c;
        }
    };
    if (kind == ConditionKind::amount) {
        append("AMOUNT/");
        append(amount_label());
    } else if (kind == ConditionKind::potential) {
        append("POTENTIAL/");
        append(energy_label());
    } else if (j > system_counts.gas_constituent_count) {
        // Slots above the gas constituent count are shown with an activity, which has no unit. Gas
        // constituents are shown with a fugacity and the pressure label.
        append("ACTIVITY");
    } else {
        append("FUGACITY/");
        append(pressure_label());
    }
    for (int i = 0; i < n; ++i) field[kLabelTextColumn + i] = text[i];
    field[kLabelEqualsColumn] = '=';
}

void write_condition(ListingWriter& out, int i, bool stream_input)
{
    const auto& conditions = condition_list;
    const std::int32_t j = conditions.slot[i];
    // A condition without a valid slot is skipped whole, before the slot is used for the label,
    // the factor or the name.
    if (!valid_slot(j)) return;
    const ConditionKind kind = conditions.kind[i];
    // The label must be built before the lines below are written, because `field` is only a view
    // of the shared label field.
    build_condition_label(j, kind);
    // Amounts are multiplied by the constituent's own factor. Potentials, activities and
    // fugacities are printed as they are stored.
    const double a = kind == ConditionKind::amount ? unit_settings.amount_factors[j] : 1.0;
    const double start = conditions.start_value[i];
    const double target_interval = conditions.target_interval[i];
    const std::string_view field = name_work_buffer.label_field.view();

    if (stream_input) {
        out.integer(8, stream_table.condition_stream[i]).blanks(7).text(listing_name(j)).end_line();
        out.text(field.substr(0, kLabelEqualsColumn));
        // In a mapping, or without a target interval, the condition has one value. Otherwise the
        // two bounds of the target interval are shown further down: a start of 1 and an interval
        // of 0.5 give 1 and 1.5.
        if (calculation_control.target.is_mapping() || target_interval == 0.0) {
            out.blanks(1).exponent(21, 14, conditions.value[i] * a);
            // With a mapping interval the end value joins the first value on its line and the
            // interval goes on a second line. The 31 blanks, 30 for the label and 1 for the gap,
            // set it below the first value.
            if (conditions.mapping_interval[i] != 0.0) {
                out.blanks(1).exponent(21, 14, conditions.end_value[i] * a).end_line();
                out.blanks(31).exponent(21, 14, conditions.mapping_interval[i] * a);
            }
        } else {
            out.blanks(1).exponent(21, 14, start * a).blanks(1).exponent(21, 14, (start + target_interval) * a);
        }
        out.end_line();
        return;
    }
    // Mapping intervals are not shown for condition input.
    out.blanks(1).text(listing_name(j)).end_line();
    // This takes 16 characters from offset 14, that is columns 15 to 30: one blank, the label text
    // and "=". Stream input keeps the full 30 columns.
    out.text(field.substr(kLabelTextColumn - 2, kLabelEqualsColumn - kLabelTextColumn + 2));
    if (target_interval == 0.0) {
        out.blanks(1).exponent(21, 14, conditions.value[i] * a);
    } else {
        out.blanks(1).exponent(21, 14, start * a).blanks(1).exponent(21, 14, (start + target_interval) * a);
    }
    out.end_line();
}

void write_conditions(ListingWriter& out)
{
    const int count = std::min(condition_list.condition_count, kMaxConditions);
    // Without conditions the whole block is left out, including the lines on the electron
    // constraint and the stream properties.
    if (count <= 0) return;
    const bool stream_input = calculation_control.input_mode.is(InputSource::stream_amounts);
    if (stream_input) write_streams(out, count);
    out.empty_line();
    out.text(stream_input ? " STREAM NUMBER STREAM CONSTITUENT" : " STREAM CONSTITUENT").end_line();
    for (int i = 1; i <= count; ++i) write_condition(out, i, stream_input);

    out.empty_line();
    // Both options are stated in either state, on or off, unlike the sections that appear only
    // when something differs from its default.
    out.text(calculation_options.electron_constraint ? " ACTIVE ELECTRON CONSTRAINT"
                                                             : " INACTIVE ELECTRON CONSTRAINT")
        .end_line();
    out.empty_line();
    out.text(calculation_options.stream_properties ? " STREAM PROPERTIES WILL BE CALCULATED"
                                                           : " STREAM PROPERTIES WILL NOT BE CALCULATED")
        .end_line();
}

void write_extensive_target(ListingWriter& out, const Target& target)
{
    if (!target.is_property()) return;
    const std::int32_t p = target.property;
    std::string_view head;
    std::string_view label;
    // The property number picks the symbol and its unit label. An unknown number returns before
    // anything is written, so no heading is left without a value.
    switch (p) {
    case 1: head = "dCp/"; label = entropy_label(); break;
    case 2: head = "dH/"; label = energy_label(); break;
    case 3: head = "dS/"; label = entropy_label(); break;
    case 4: head = "dG/"; label = energy_label(); break;
    case 5: head = "dV/"; label = volume_label(); break;
    default: return;
    }
    FixedText<kNameWorkWidth>& field = name_work_buffer.label_field;
    field.blank();
    int n = 0;
    for (const std::string_view piece : {head, label}) {
        // The field counts from 1, hence the increment before the store; n ends up as the last
        // column used.
        for (const char c : piece) field[++n] = c;
    }

    out.empty_line();
    if (target.is(TargetKind::system_property)) {
        out.text(" EXTENSIVE PROPERTY TARGET:").end_line();
    } else {
        const std::int32_t phase = target.phase;
        out.text(" EXTENSIVE PROPERTY TARGET FOR");
        // The phase name brings the blank that separates it from "FOR". For an invalid phase
        // number the heading is written without a name.
        if (valid_phase(phase)) out.text(phase_name(phase));
        out.text(":").end_line();
    }
    // Stream input shows the change ("dH"), any other input the property itself ("H").
    const int first = calculation_control.input_mode.is(InputSource::stream_amounts) ? 1 : 2;
    // With "dH/" and the label "J" the field holds "dH/J". Starting at column 1 prints it whole,
    // starting at column 2 prints "H/J".
    out.blanks(1)
        .text(columns(field, first, n))
        .text(" =")
        .blanks(1)
        .exponent(11, 4, calculation_control.target_value * internal_to_user(property_unit(p)))
        .end_line();
}

void write_target(ListingWriter& out)
{
    const auto& control = calculation_control;
    const Target& target = control.target;
    const TargetKind k = target.kind;
    const std::int32_t x = control.target_index;
    if (k == TargetKind::none) return;
    // Mapping is tested before the target index, so its heading is the only thing written whatever
    // index is stored.
    if (target.is_mapping()) {
        out.empty_line();
        out.text(" ONE-DIMENSIONAL PHASE MAPPING").end_line();
        return;
    }
    // Index 0 names no phase or species; such a target can only be an extensive property.
    if (x == 0) {
        write_extensive_target(out, target);
        return;
    }
    // The label is always "EQUILIBRIUM", the quantity, the amount unit and "=". The factor stays 1
    // except for a gas fugacity.
    const auto value_line = [&](std::string_view what, double factor = 1.0) {
        out.text(" EQUILIBRIUM ").text(what).text(amount_label()).text(" =").exponent(11, 4, control.target_value * factor);
        out.end_line();
    };
    if (k == TargetKind::precipitation || k == TargetKind::formation) {
        if (!valid_phase(x)) return;
        out.empty_line();
        out.text(k == TargetKind::precipitation ? " PRECIPITATION TARGET PHASE:" : " FORMATION TARGET PHASE:")
            .text(phase_name(x))
            .end_line();
        // A precipitation target has no value line; only a formation target states the amount to
        // be formed.
        if (k == TargetKind::formation) value_line("AMOUNT/");
    } else if (k == TargetKind::relative_activity || k == TargetKind::mole_fraction) {
        if (!valid_slot(x)) return;
        out.empty_line();
        out.text(" FORMATION TARGET SPECIES: ").text(listing_name(x)).end_line();
        // A gas constituent's activity target is held as a fugacity in bar; it is shown as given.
        const bool fugacity = k == TargetKind::relative_activity && is_gas_constituent(default_model_records(), x);
        value_line(k == TargetKind::relative_activity ? "ACTIVITY/" : "MOLE FRACTION/",
                   fugacity ? internal_to_user(UnitKind::pressure) : 1.0);
    } else if (k == TargetKind::component_fraction) {
        // Components follow the species in the slot numbering: with 20 species, component 3 is in
        // slot 23. The sum is checked before it is used as an index.
        const std::int32_t slot = system_counts.species_count + name_work_buffer.target_component;
        if (!valid_phase(x) || !valid_slot(slot)) return;
        out.empty_line();
        out.text(" FORMATION TARGET COMPONENT:")
            .text(columns(shown_name(slot), 1, species_table.name_length[slot]))
            .text("/")
            .text(columns(phase_table.phase_name[x], 2, phase_table.phase_name_length[x]))
            .end_line();
        value_line("MOLE FRACTION/");
    }
}

void write_target_variable(ListingWriter& out)
{
    constexpr std::string_view kVariables[] = {"PRESSURE", "VOLUME", "TEMPERATURE", "ALPHA"};
    const auto v = static_cast<std::int32_t>(calculation_control.target_variable);
    // "none" must return before the name is looked up, since the array is indexed by the
    // enumerator's value less 1. The order of the names has to follow the values of
    // TargetVariable.
    if (calculation_control.target_variable == TargetVariable::none) return;
    out.empty_line();
    out.text(" TARGET VARIABLE LAST IN USE: ").text(kVariables[v - 1]).end_line();
}

// Status counts of the constituents of one mixture phase.
struct PhaseStatus {
    // Constituents that are neither entered nor eliminated are counted only in this total, which
    // is how the callers recognize them.
    int constituents = 0;
    int entered = 0;
    int eliminated = 0;
};

PhaseStatus status_of_mixture_phase(std::int32_t p)
{
    PhaseStatus s;
    // The range is clamped to the constituent tables. If nothing remains, all counts stay 0, and
    // the callers skip such a phase.
    const int first = std::max(phase_table.first_constituent[p], 1);
    const int last = std::min(phase_table.last_constituent[p], kMaxConstituents);
    for (int j = first; j <= last; ++j) {
        const char c = shown_status(j);
        ++s.constituents;
        if (is_entered(c)) ++s.entered;
        if (is_eliminated(c)) ++s.eliminated;
    }
    return s;
}

enum class StatusSection { dormant_phases, dormant_constituents, eliminated_phases, eliminated_constituents };

bool phase_is_member(StatusSection section, std::int32_t p)
{
    // Phases beyond the mixture phases are pure and have one constituent, whose status stands for
    // the phase.
    if (p > system_counts.mixture_phase_count) {
        const std::int32_t j = phase_table.pure_phase_constituent[p];
        if (!valid_slot(j)) return false;
        const char wanted = section == StatusSection::dormant_phases ? '!' : '#';
        return shown_status(j) == wanted;
    }
    if (p > kMaxGroups) return false;
    const PhaseStatus s = status_of_mixture_phase(p);
    if (s.constituents == 0) return false;
    // With 3 constituents and none entered, 2 eliminated make the phase dormant and 3 make it
    // eliminated. The two conditions exclude each other, so no mixture phase appears in both
    // lists.
    if (section == StatusSection::dormant_phases) return s.entered == 0 && s.eliminated < s.constituents;
    return s.eliminated == s.constituents;
}

void write_status_section(ListingWriter& out, StatusSection section, std::string_view heading)
{
    const bool of_constituents =
        section == StatusSection::dormant_constituents || section == StatusSection::eliminated_constituents;
    if (of_constituents && system_counts.mixture_constituent_count <= 0) return;
    bool headed = false;
    const auto member = [&](std::string_view lead, std::string_view text) {
        // The heading is held back until the first member turns up, so an empty section leaves no
        // trace in the listing.
        if (!headed) {
            out.empty_line();
            out.text(heading).end_line();
            headed = true;
        }
        out.text(lead).text(text).end_line();
    };
    const int first = std::max(system_counts.first_phase, 1);
    const int last = std::min(system_counts.phase_count, kMaxPhases);
    for (int p = first; p <= last; ++p) {
        const bool mixture = p <= system_counts.mixture_phase_count;
        if (!of_constituents) {
            // The lead is empty because the phase name already starts with a blank.
            if (phase_is_member(section, p)) member({}, phase_name(p));
            continue;
        }
        if (!mixture || p > kMaxGroups) continue;
        const PhaseStatus s = status_of_mixture_phase(p);
        const bool dormant_list = section == StatusSection::dormant_constituents;
        // A phase that is inactive as a whole is not broken down into constituents. One with no
        // entered constituent and 2 of 3 eliminated is listed as a dormant phase, and its 2
        // eliminated constituents still appear in the eliminated list.
        if (dormant_list ? s.entered == 0 : s.eliminated == s.constituents) continue;
        const int first_j = std::max(phase_table.first_constituent[p], 1);
        const int last_j = std::min(phase_table.last_constituent[p], kMaxConstituents);
        for (int j = first_j; j <= last_j; ++j) {
            const char c = shown_status(j);
            if (dormant_list ? is_dormant(c) : is_eliminated(c)) member(" ", listing_name(j));
        }
    }
}

void write_statuses(ListingWriter& out)
{
    write_status_section(out, StatusSection::dormant_phases, " DORMANT PHASES:");
    write_status_section(out, StatusSection::dormant_constituents, " DORMANT CONSTITUENTS:");
    write_status_section(out, StatusSection::eliminated_phases, " ELIMINATED PHASES:");
    write_status_section(out, StatusSection::eliminated_constituents, " ELIMINATED CONSTITUENTS:");
}

}  // namespace

// These entry points have no way to report an error, so the outcome of the write is dropped. The
// settings listing calls the inner functions directly and does check it.
void format_pressure_line(std::int32_t unit) { (void)pressure_line(unit); }
void format_volume_line(std::int32_t unit) { (void)volume_line(unit); }
void format_temperature_line(std::int32_t unit) { (void)temperature_line(unit); }

void write_settings_listing(std::int32_t* info)
{
    ListingWriter out(io_settings.list_unit);
    out.blank_line();
    // The first line doubles as a test of the unit. Returning here after a failure also keeps the
    // final check from reporting the same error twice.
    if (!out.ok()) {
        report_error(102, " ", 1, 0, info);
        return;
    }
    // The sections run in the order in which they are printed. They share label and line work
    // areas that each one refills, so no section may rely on text left by another.
    write_system_units(out);
    write_target_limits(out);
    write_temperature(out);
    write_pressure_or_volume(out);
    write_conditions(out);
    write_target(out);
    write_target_variable(out);
    write_statuses(out);
    // A later line that could not be written is reported as the first one is.
    if (!out.ok()) report_error(102, " ", 1, 0, info);
}

}  // namespace qv
