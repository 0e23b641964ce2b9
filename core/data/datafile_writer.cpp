// Writer of the loaded system as an ASCII data-file: title, function block, counts, components,
// term lists, and the phase sections with their constituent records. What the records hold and
// in which reads they are taken is the reader's (datafile_reader.cpp, phase_reader.cpp); the
// writer follows the reader's tests wherever a record is read or not.
#include "data/datafile_writer.hpp"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/cp_form_data.hpp"
#include "data/data_model.hpp"
#include "data/datafile_record_writer.hpp"
#include "data/datafile_writer_models.hpp"
#include "data/excess_parameters.hpp"
#include "data/gibbs_data_conversion.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/named_function_loan.hpp"
#include "data/named_functions.hpp"

namespace qv {
namespace {

// Turns the loaded system into records in the order the reader takes them and passes them to a
// RecordWriter, which writes them or only checks them. write_ascii_datafile drives the path:
// title, function block if flagged, counts and components, then each group with its header,
// constituents and model blocks. Codes and counts written early decide which records follow, so
// the tests here must stay in step with those values. Two pieces of shared state are involved:
// cp_form_data, refilled by each conversion, and the running count of extra volume sets, reset at
// the start.
constexpr int kNameRecordWidth = kNameWidth + 1;  // name and status character
constexpr int kMassesPerRecord = 3;
constexpr int kLogMarker = 99;  // exponent that stands for ln T

std::string_view or_blank(std::string_view text) { return text.empty() ? std::string_view(" ") : text; }

void write_int4(RecordWriter& out, std::initializer_list<std::int32_t> values)
{
    for (const std::int32_t v : values) out.integer(4, v);
    out.end_record();
}

void write_real12(RecordWriter& out, std::initializer_list<double> values)
{
    for (const double v : values) {
        out.blanks(1);
        out.general(12, 6, v);
    }
    out.end_record();
}

// Extra terms: the count, then pairs of coefficient and exponent, three to a record; the second
// record starts with two blanks.
template <class Pair>
void write_extra_terms(RecordWriter& out, int m, Pair pair)
{
    out.integer(2, m);
    for (int t = 1; t <= m; ++t) {
        // Terms 4, 7, 10 and so on open a new record, so 7 terms fill records of 3, 3 and 1. With
        // m = 0 the count stands alone in its record.
        if (t > 1 && (t - 1) % 3 == 0) {
            out.end_record();
            if (t == 4) out.blanks(2);
        }
        double coefficient = 0.0;
        double exponent = 0.0;
        pair(t, &coefficient, &exponent);
        out.blanks(1);
        out.general(15, 9, coefficient);
        out.fixed_exact(7, 2, exponent);
    }
    out.end_record();
}

// A heat-capacity exponent as the file gives it: the ln T marker as -1, any other one less.
double cp_form_exponent(double stored) { return stored == kLogMarker ? -1.0 : stored - 1.0; }

// The record is 76 title characters, two for the mark and the last two of the title: 80 in all.
// Columns 77 and 78 of the stored title are passed over, and substr(78, 2) needs a view of at
// least 78 characters.
void write_title(RecordWriter& out)
{
    const std::string_view title = phase_header_data.title.view();
    out.text(title.substr(0, 76));
    // Names of 28 characters, which the writer always writes.
    out.text(" L");
    out.text(title.substr(78, 2));
    out.end_record();
}

void write_functions(RecordWriter& out)
{
    const auto& f = named_function_data;
    const auto& cp = cp_form_data;
    const std::int32_t head[4] = {f.function_count, 0, 0, 0};
    out.integers(5, head, 4, 16);
    loaded_system.data_file_flags.function_range_total = 0;
    for (int i = 1; i <= f.function_count && !out.stopped(); ++i) {
        out.text(or_blank(f.function_name[i].trimmed()));
        out.end_record();
        // Function i lends its ranges to constituent slot i so that the conversion can run on them.
        const NamedFunctionLoan loan(i, LentExtraTerms::at_least_one);
        const int n = loan.range_count();
        out.integer(5, n);
        out.end_record();
        // Fills cp_form_data for this one function; the values have to be written before the next
        // conversion replaces them.
        gibbs_data_to_cp_form(loan.slot());
        const double reference[2] = {cp.reference_enthalpy, cp.reference_entropy};
        out.reals(15, 9, reference, 2, 5);
        for (int k = 1; k <= n; ++k) {
            // The lent ranges stand at positions 1 to n, so k serves both tables here, unlike in
            // write_gibbs_ranges, where a constituent's ranges begin at first_range.
            const double range[5] = {species_thermo_data.range_upper_temperature[k], cp.cp_coefficient(1, k),
                                     cp.cp_coefficient(2, k), cp.cp_coefficient(3, k), cp.cp_coefficient(4, k)};
            out.reals(15, 9, range, 5, 5);
            // The heat capacity is -T times the second temperature derivative of G, which turns a
            // term in T^n into one in T^(n-1) and ln T into 1/T. So a stored exponent 3 is written
            // as 2, and the marker 99 as -1 and not as 98.
            write_extra_terms(out, species_thermo_data.extra_term_count[k], [&](int t, double* x, double* e) {
                *x = cp.cp_extra_coefficient(t, k);
                *e = cp_form_exponent(species_thermo_data.extra_term_exponent(k, t));
            });
        }
        loaded_system.data_file_flags.function_range_total += n;
    }
}

void write_counts_and_components(RecordWriter& out)
{
    const auto& counts = system_counts;
    std::int32_t values[kMaxGroups + 2] = {counts.component_count, counts.mixture_phase_count};
    // With 2 mixture phases, groups 1 to 3 go to values[2] to values[4], and the record has 2 + 3
    // = 5 integers.
    for (int g = 1; g <= counts.mixture_phase_count + 1; ++g) values[g + 1] = phase_table.constituent_count[g];
    out.integers(5, values, counts.mixture_phase_count + 3, 16);

    for (int k = 1; k <= counts.component_count; ++k) {
        // Components are stored after the species, so component k is entry species_count + k in
        // the name and mass tables. A name too long for its column stops the write.
        out.column_text(shown_name(counts.species_count + k).view().substr(0, kNameWidth),
                        kComponentNameWidth);
        if (k % 3 == 0 || k == counts.component_count) {
            out.trim_trailing_blanks();
            out.end_record();
        }
    }
    for (int k = 1; k <= counts.component_count; ++k) {
        // Masses stand in columns 1-15, 26-40 and 51-65 of a record as long as none is widened.
        if ((k - 1) % kMassesPerRecord != 0) out.blanks(10);
        out.fixed(15, 8, species_table.molar_mass[counts.species_count + k]);
        if (k % kMassesPerRecord == 0 || k == counts.component_count) out.end_record();
    }

    const auto& thermo = species_thermo_data;
    out.integer(4, thermo.term_count);
    for (int i = 1; i <= thermo.term_count; ++i) out.integer(4, thermo.term_basis[i]);
    out.end_record();
    const auto& excess = excess_parameter_data;
    out.integer(4, excess.excess_term_count);
    for (int i = 1; i <= excess.excess_term_count; ++i) out.integer(4, excess.excess_term_basis[i]);
    out.end_record();
}

void write_phase_header(RecordWriter& out, int p)
{
    int length = phase_table.phase_name_length[p];
    // The reader appends "#1", "#2" or "#3" to phases that share a name.
    if (phase_copy_table.copy_count[p] > 0) length -= 2;
    // SLAG#1, of length 6, is down to 4 here and is written as SLAG. The lower bound keeps the
    // record from being empty, the upper one keeps the copy inside field.
    length = std::clamp(length, 1, kNameWidth);
    char field[kNameRecordWidth];
    std::fill(field, field + kNameRecordWidth, ' ');
    const std::string_view name = phase_table.phase_name[p].view();
    std::copy(name.begin(), name.begin() + length, field);
    const int last = last_nonblank({field, static_cast<std::size_t>(kNameRecordWidth)});
    // Inner blanks, tabs and slashes would split or end the name in a free-format read, so "A B/C"
    // goes out as A_B_C. The first character stays as it is.
    for (int c = 2; c <= last; ++c) {
        char& ch = field[c - 1];
        if (ch == '\t' || ch == ' ' || ch == '/') ch = '_';
    }
    out.text({field, static_cast<std::size_t>(length)});
    out.end_record();
    out.text(phase_table.model_name[p].view());
    out.end_record();

    const auto& kind = model_kind(p);
    const auto& header = phase_header_data;
    // What follows the model name depends on the family, and a family in none of these branches
    // gets no record here. subg and subq share the record of counts, but subg has a record with
    // one real before it.
    if (kind.is_plain(ModelFamily::subs)) {
        write_int4(out, {0, system_counts.declared_constituent_count[p]});
    } else if (kind.is(ModelFamily::subo)) {
        out.text(or_blank(header.order_partner_name[p].trimmed()));
        out.end_record();
    } else if (kind.is(ModelFamily::qusl)) {
        write_real12(out, {header.model_header_value[p]});
    } else if (kind.is(ModelFamily::subg) || kind.is(ModelFamily::subq)) {
        if (kind.is(ModelFamily::subg)) write_real12(out, {header.model_header_value[p]});
        write_int4(out, {system_counts.declared_constituent_count[p], header.quadruplet_header_count[p]});
    } else if (kind.is_plain(ModelFamily::bdef)) {
        const auto& v = species_thermo_data.bdef_phase_value;
        write_real12(out, {v(p, 1), v(p, 2), v(p, 3)});
    }
    if (is_magnetic_phase(p)) {
        const int first = phase_table.first_constituent[p];
        write_real12(out, {species_thermo_data.antiferromagnetic_factor[first], species_thermo_data.structure_factor[first]});
    }
}

// The reader moves an ordinary constituent of a magnetic phase whose code lies in an odd group
// to the next group, with magnetic values 0. Such a constituent is written with the code as read
// and no magnetic record while its values are still 0, and with the raised code and its record
// once they have been given values.
bool raised_by_reader(int j)
{
    // Codes go in groups of 12: 1 to 12 give 1, 13 to 24 give 2. type_code keeps the code as read,
    // so magnetic data together with an odd group shows that the reader raised it: code 4 gives 15
    // / 12 = 1, while 16 gives 27 / 12 = 2.
    const int code_group = (std::abs(species_type_codes.type_code[j]) + 11) / 12;
    return species_thermo_data.has_magnetic_data(j) && code_group % 2 == 1;
}

bool keeps_magnetic_values(int j)
{
    return species_thermo_data.magnetic_critical_temperature[j] != 0.0 || species_thermo_data.magnetic_moment[j] != 0.0;
}

std::int32_t written_type_code(int j)
{
    const std::int32_t code = species_type_codes.type_code[j];
    // type_magnitude holds the raised code without its sign. For a code -4 raised to 16, the
    // result is -16 once a magnetic value is set and -4 while both are 0.
    if (!raised_by_reader(j) || !keeps_magnetic_values(j)) return code;
    const std::int32_t magnitude = species_thermo_data.type_magnitude[j];
    return code < 0 ? -magnitude : magnitude;
}

// Has to agree with written_type_code: the code tells the reader whether a magnetic record
// follows, so if the two differed, the next records would be taken for the wrong ones.
bool writes_magnetic_record(int j)
{
    if (!species_thermo_data.has_magnetic_data(j)) return false;
    return !raised_by_reader(j) || keeps_magnetic_values(j);
}

// Charge of the data line: ordinary constituents of aqueous phases.
bool data_line_mode_two(int p, int j)
{
    return is_mixture_phase(p) && is_aqueous_phase(p) && constituent_status.ordinary_constituent[j];
}

void write_data_line(RecordWriter& out, int p, int j)
{
    out.integer(4, written_type_code(j));
    out.integer(3, species_thermo_data.range_count[j]);
    if (data_line_mode_two(p, j)) {
        out.fixed(7, 2, species_table.charge[j]);
    } else {
        // Blanks in place of the charge keep the stoichiometry at the same columns: 4 + 3 + 7 = 14
        // characters, then 11 for each component.
        out.blanks(7);
    }
    for (int k = 1; k <= system_counts.component_count; ++k) {
        const double v = stoichiometry_data.stoichiometry(j, k);
        out.blanks(1);
        out.fixed(10, stoichiometry_decimals(v), v);
    }
    out.end_record();
}

void write_function_references(RecordWriter& out, int j)
{
    const auto& refs = function_reference_table;
    const auto& f = named_function_data;
    for (int i = 1; i <= refs.gibbs_reference_count[j]; ++i) {
        const int slot = refs.gibbs_reference_slot(j, i);
        out.integer(5, slot);
        out.integer(5, f.slot_first_position[slot]);
        out.integer(5, f.slot_last_position[slot]);
        out.blanks(1);
        out.general(15, 9, refs.gibbs_reference_factor(j, i));
        out.end_record();
        const int function = refs.gibbs_reference_function(j, i);
        // A reference whose function number lies outside the loaded list takes the name kept with
        // its slot.
        const auto& name = function >= 1 && function <= f.function_count ? f.function_name[function] : f.slot_function_name[slot];
        out.text(or_blank(name.trimmed()));
        out.end_record();
    }
    for (int i = 1; i <= f.volume_reference_count[j]; ++i) {
        const int slot = f.volume_reference_slot(j, i);
        out.integer(5, slot);
        out.blanks(1);
        out.general(15, 9, f.volume_reference_factor(j, i));
        out.end_record();
        out.text(or_blank(f.slot_function_name[slot].trimmed()));
        out.end_record();
        double values[1 + kVolumeCoefficients] = {f.slot_volume[slot]};
        const int count = species_thermo_data.volume_class[j] == 2 ? 1 : 1 + kVolumeCoefficients;
        for (int c = 1; c <= kVolumeCoefficients; ++c) values[c] = f.slot_volume_coefficient(slot, c);
        out.reals(12, 6, values, count, 6);
    }
}

void write_gibbs_ranges(RecordWriter& out, int j)
{
    auto& t = species_thermo_data;
    const int first = t.first_range[j];
    const int n = t.range_count[j];
    const int form = t.type_form[j];
    // Forms up to 6 are written with their Gibbs coefficients as stored, 4 to 6 with extra terms
    // added. Higher forms go out as heat capacities, and from 10 on with extra terms as well.
    if (form <= 6) {
        const int terms = std::clamp(t.term_count, 0, kGibbsTermColumns);
        for (int r = first; r < first + n; ++r) {
            double values[1 + kGibbsTermColumns] = {t.range_upper_temperature[r]};
            for (int c = 1; c <= terms; ++c) values[c] = t.gibbs_coefficient(r, c);
            out.reals(15, 9, values, 1 + terms, 5);
            if (form >= 4) {
                write_extra_terms(out, t.extra_term_count[r], [&](int e, double* x, double* exponent) {
                    *x = t.extra_term_coefficient(r, e);
                    *exponent = t.extra_term_exponent(r, e);
                });
            }
        }
        return;
    }
    const auto& cp = cp_form_data;
    // The conversion numbers its results from 1 for this constituent, while temperatures and extra
    // terms stay at their place in the shared range table: with first = 10, k = 2 goes with r =
    // 11.
    gibbs_data_to_cp_form(j);
    const double reference[2] = {cp.reference_enthalpy, cp.reference_entropy};
    out.reals(15, 9, reference, 2, 5);
    for (int k = 1; k <= n; ++k) {
        const int r = first + k - 1;
        const double range[5] = {t.range_upper_temperature[r], cp.cp_coefficient(1, k), cp.cp_coefficient(2, k),
                                 cp.cp_coefficient(3, k), cp.cp_coefficient(4, k)};
        out.reals(15, 9, range, 5, 5);
        // A transition lies between two ranges, so n ranges have n - 1 of them and the last range
        // has no such record.
        if (k < n) out.reals(15, 9, &cp.transition_enthalpy[k], 1, 5);
        if (form >= 10) {
            write_extra_terms(out, t.extra_term_count[r], [&](int e, double* x, double* exponent) {
                *x = cp.cp_extra_coefficient(e, k);
                *exponent = cp_form_exponent(t.extra_term_exponent(r, e));
            });
        }
    }
}

void write_gas_values(RecordWriter& out, int p, int j)
{
    const auto& kind = model_kind(p);
    const auto& t = species_thermo_data;
    if (kind.is_plain(ModelFamily::idvd) || kind.in(ModelGroup::usg)) {
        write_real12(out, {t.critical_temperature[j], t.critical_pressure[j], t.critical_volume[j], t.acentric_factor[j],
                           t.gas_extra_value[j]});
    } else if (kind.is_plain(ModelFamily::idvt)) {
        write_real12(out, {t.critical_temperature[j], t.critical_pressure[j], t.critical_volume[j], t.acentric_factor[j]});
    } else if (kind.is_plain(ModelFamily::idsr)) {
        double values[6];
        // These six values sit in the excess parameter table, in the row with the constituent's
        // own number.
        for (int i = 1; i <= 6; ++i) values[i - 1] = excess_parameter_data.parameter_coefficient(j, i);
        out.reals(12, 6, values, 6, 6);
    }
}

void write_volume_data(RecordWriter& out, int j)
{
    auto& t = species_thermo_data;
    if (t.volume_class[j] == 2) {
        write_real12(out, {t.molar_volume[j]});
        return;
    }
    if (t.volume_class[j] != 3) return;
    double values[1 + kVolumeCoefficients] = {t.molar_volume[j]};
    for (int c = 1; c <= kVolumeCoefficients; ++c) values[c] = t.volume_coefficient(j, c);
    out.reals(12, 6, values, 1 + kVolumeCoefficients, 6);
    if (species_type_codes.type_code[j] >= 0) return;
    auto& sets = loaded_system.species_model_data;
    for (;;) {
        // The sets are not indexed by constituent: the count is a cursor that runs through the
        // whole write, and each constituent takes the next sets in line, so constituents must be
        // visited in file order. A set whose last value is above 0 is followed by another of the
        // same constituent; 0, a negative value or the end of the table stops the chain.
        if (sets.extra_volume_count >= kMaxExtraVolumeSets) return;
        const int c = ++sets.extra_volume_count;
        write_real12(out, {sets.extra_volume[c]});
        double set[kExtraVolumeValues];
        for (int i = 1; i <= kExtraVolumeValues; ++i) set[i - 1] = sets.extra_volume_coefficient(c, i);
        out.reals(12, 6, set, kExtraVolumeValues, 6);
        if (!(sets.extra_volume_coefficient(c, kExtraVolumeValues) > 0.0)) return;
    }
}

void write_constituent(RecordWriter& out, int p, int j)
{
    const auto& t = species_thermo_data;
    const std::string_view name = shown_name(j).view().substr(0, kNameRecordWidth);
    out.text(name);
    if (!is_ideal_family(p)) {
        out.general(12, 6, phase_header_data.constituent_extra_value_1[j]);
        out.general(12, 6, phase_header_data.constituent_extra_value_2[j]);
    }
    out.end_record();
    write_data_line(out, p, j);

    const bool functions = data_file_flags.function_block_flag;
    // Once the file has a function block, both counts precede the data of every constituent, also
    // when they are 0.
    if (functions) write_int4(out, {function_reference_table.gibbs_reference_count[j], named_function_data.volume_reference_count[j]});
    const bool named = uses_named_function(j);
    if (named) {
        write_function_references(out, j);
    } else {
        write_gibbs_ranges(out, j);
    }

    if (p == 1) return write_gas_values(out, p, j);
    const bool ordinary = constituent_status.ordinary_constituent[j];
    if (is_mixture_phase(p) && ordinary &&
        (model_kind(p).is_plain(ModelFamily::picz) || model_kind(p).in(ModelGroup::ht))) {
        double values[kAqueousModelValues];
        for (int i = 1; i <= kAqueousModelValues; ++i) values[i - 1] = t.aqueous_model_data(j, i);
        out.reals(12, 6, values, kAqueousModelValues, 6);
    }
    // A constituent that uses named functions has had its volume written with its references.
    if (!named) write_volume_data(out, j);
    if (writes_magnetic_record(j)) {
        // Ordinary constituents of a mixture phase have the last two factors in the phase header;
        // elsewhere the record must carry all four values.
        if (!is_mixture_phase(p) || !ordinary) {
            write_real12(out, {t.magnetic_critical_temperature[j], t.magnetic_moment[j], t.antiferromagnetic_factor[j],
                               t.structure_factor[j]});
        } else {
            write_real12(out, {t.magnetic_critical_temperature[j], t.magnetic_moment[j]});
        }
    }
    write_constituent_model_values(out, p, j);
}

}  // namespace

int stoichiometry_decimals(double v)
{
    if (v == static_cast<double>(static_cast<long long>(v))) return 5;
    if (v < -9.9995 || v > 99.995) return 6;
    if (v > 0.0 && v < 0.99995) return 9;
    if (v <= -0.99995 || v >= 9.9995) return 7;
    return 8;
}

void build_stoichiometry_format(char* text, std::size_t length, int j, bool with_charge)
{
    char format[75];
    std::fill(std::begin(format), std::end(format), ' ');
    std::string_view head = with_charge ? "(I4,I3,F7.2" : "(  I4,I3,7X";
    std::size_t n = head.copy(format, sizeof format);
    // Both heads have 11 characters and each component adds 9, the last being one digit since the
    // decimals run from 5 to 9. The bound keeps the last place for the closing parenthesis: 11 + 7
    // * 9 = 74, so at most seven components get a field.
    for (int k = 1; k <= system_counts.component_count && n + 9 < sizeof format; ++k) {
        n += std::string_view(",1X,F10.").copy(format + n, 8);
        format[n++] = static_cast<char>('0' + stoichiometry_decimals(stoichiometry_data.stoichiometry(j, k)));
    }
    format[n++] = ')';
    const std::size_t copied = std::min(length, sizeof format);
    std::copy(format, format + copied, text);
    std::fill(text + copied, text + length, ' ');
}

WriteOutcome write_ascii_datafile(std::int32_t unit, bool check_only)
{
    RecordWriter out(unit, check_only);
    // Puts write_volume_data back at the first extra volume set; a write that follows a check
    // would otherwise begin where the check ended.
    loaded_system.species_model_data.extra_volume_count = 0;
    write_title(out);
    if (data_file_flags.function_block_flag) write_functions(out);
    write_counts_and_components(out);
    const auto& counts = system_counts;
    for (int p = counts.first_phase; p <= counts.condensed_group && !out.stopped(); ++p) {
        if (is_mixture_phase(p)) write_phase_header(out, p);
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_gibbs_constituent[p] && !out.stopped(); ++j) {
            write_constituent(out, p, j);
        }
        if (is_mixture_phase(p)) write_model_blocks(out, p);
    }
    return out.outcome();
}

}  // namespace qv
