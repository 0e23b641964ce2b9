// The model records of a written data-file: per-constituent model values, sublattice block, pair
// rows, magnetic and interaction parameters, ternary designations. Each is written in the reads
// its reader takes (phase_reader.cpp, sublattice_block_reader.cpp, excess_parameter_reader.cpp,
// model_block_readers.cpp, quasichemical_block_reader.cpp, ternary_designations.cpp), and only
// where that reader reads it.
#include "data/datafile_writer_models.hpp"

#include <algorithm>
#include <initializer_list>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"

namespace qv {
namespace {

// Writes the records that depend on a phase's solution model. write_constituent_model_values
// closes the records of one constituent; write_model_blocks runs after the last constituent of a
// phase and gives the sublattice block, magnetic terms, parameters and designations, in that
// order. The helpers above them lay out the few record shapes the blocks share. Values that the
// reader converted on input, such as decimal terms, site numbers and inverse charges, are turned
// back into file values here. Loops over table entries end once the writer has stopped.
constexpr double kLog10E = 0.434294481903252;  // the reader keeps decimal terms times ln 10
constexpr int kDesignationField = 5;

void int4_record(RecordWriter& out, std::initializer_list<std::int32_t> values)
{
    for (const std::int32_t v : values) out.integer(4, v);
    out.end_record();
}

void real12_record(RecordWriter& out, std::initializer_list<double> values)
{
    for (const double v : values) {
        out.blanks(1);
        out.general(12, 6, v);
    }
    out.end_record();
}

// Pairs of a real and an integer in one record.
void realint_record(RecordWriter& out, std::initializer_list<std::pair<double, std::int32_t>> pairs)
{
    for (const auto& [real, integer] : pairs) {
        out.blanks(1);
        out.general(12, 6, real);
        out.integer(3, integer);
    }
    out.end_record();
}

int excess_terms() { return std::clamp(excess_parameter_data.excess_term_count, 0, kGibbsTermColumns); }

// The coefficients of parameter term g: the first set, then the second for `two_sets`.
int term_coefficients(int g, bool two_sets, double* values)
{
    // The second set starts at column kGibbsTermColumns + 1 whatever the number of terms: with 3
    // terms the columns written are 1 to 3, then kGibbsTermColumns + 1 to kGibbsTermColumns + 3.
    const int n = excess_terms();
    int count = 0;
    for (int i = 1; i <= n; ++i) values[count++] = excess_parameter_data.parameter_coefficient(g, i);
    if (two_sets) {
        for (int i = 1; i <= n; ++i) values[count++] = excess_parameter_data.parameter_coefficient(g, kGibbsTermColumns + i);
    }
    return count;
}

// k integers of width 4, then the reals: four on the first record after up to four integers,
// three after more, then five to a record.
void numbered(RecordWriter& out, const std::int32_t* integers, int k, const double* reals, int count)
{
    for (int i = 0; i < k; ++i) out.integer(4, integers[i]);
    // Nine reals after 2 integers make records of 4 and 5; after 6 integers they make records of
    // 3, 5 and 1.
    int room = k <= 4 ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        // Tested before a value and not after it, so that a full last record is not followed by an
        // empty one.
        if (room == 0) {
            out.end_record();
            room = 5;
        }
        out.blanks(1);
        out.general(15, 9, reals[i]);
        --room;
    }
    out.end_record();
}

// The code, then one read of `integers` list entries and the coefficients (and the additional
// value); the form of every parameter block but the grouped one and the quadruplet one.
void single_parameter(RecordWriter& out, int q, int integers, bool two_sets, bool additional)
{
    const auto& data = excess_parameter_data;
    // The code has a record of its own because it settles how many integers and coefficients the
    // next read takes.
    int4_record(out, {data.parameter_type_code[q]});
    std::int32_t list[kMaxParameterEntries] = {};
    const int k = std::clamp(integers, 0, kMaxParameterEntries);
    for (int i = 1; i <= k; ++i) list[i - 1] = data.parameter_constituents(q, i);
    double reals[kParameterCoefficients + 1];
    int count = term_coefficients(q, two_sets, reals);
    if (additional) reals[count++] = data.parameter_additional_value[q];
    numbered(out, list, k, reals, count);
}

void write_sublattice_block(RecordWriter& out, int p)
{
    const auto& sub = sublattice_table;
    const auto& kind = model_kind(p);
    const ExcessStorage family = phase_attributes.excess_storage[p];
    const bool substitutional = kind.is_plain(ModelFamily::subs);
    const int offset = phase_table.constituent_offset[p];
    const int count = std::clamp(sub.sublattice_count[p], 0, kMaxSublattices);

    if (substitutional || held_by_sublattice(family)) {
        int4_record(out, {count});
        double sites[kMaxSublattices];
        // The table holds site numbers divided by their total, and dividing by the inverse total
        // undoes that: sites 3 and 1 are kept as 0.75 and 0.25 with inverse 0.25, and 0.75 / 0.25
        // gives 3 again. The inverse must not be 0.
        for (int s = 1; s <= count; ++s) sites[s - 1] = sublattice_sites.site_number(p, s) / sub.site_total_inverse[p];
        out.reals(12, 6, sites, count, 6);
    }
    for (int s = 1; s <= count; ++s) out.integer(4, sub.sublattice_constituent_count(p, s));
    out.end_record();

    if (!substitutional) {
        for (int s = 1; s <= count; ++s) {
            const int n = sub.sublattice_constituent_count(p, s);
            for (int k = 1; k <= n; ++k) {
                // Phases share the sublattice tables, so constituent k of this phase is row offset
                // + k. Names go three to a record, and a sublattice without constituents gives no
                // record.
                out.column_text(sub.sublattice_constituent_name(offset + k, s).view(), kSublatticeNameWidth);
                if (k % 3 == 0 || k == n) {
                    out.trim_trailing_blanks();
                    out.end_record();
                }
            }
        }
    }

    const auto codes = [&](int s, int n) {
        std::int32_t values[kMaxSublatticeConstituents];
        for (int k = 1; k <= n; ++k) values[k - 1] = sub.sublattice_constituent_code(offset + k, s);
        out.integers(4, values, n, 20);
    };
    const auto charges = [&](int s) {
        const int n = sub.sublattice_constituent_count(p, s);
        double values[kMaxSublatticeConstituents];
        for (int k = 1; k <= n; ++k) values[k - 1] = sublattice_sites.sublattice_charge(offset + k, s);
        out.reals(12, 6, values, n, 6);
    };
    // The family decides which lists follow and in what order. subo has two codes for each
    // sublattice constituent; subi has its marker and then charges without codes; a phase with no
    // excess storage has charges and codes in turn for sublattices 1 and 2. A phase that meets
    // none of the tests has neither list.
    if (kind.is(ModelFamily::subo)) {
        for (int s = 1; s <= count; ++s) codes(s, 2 * sub.sublattice_constituent_count(p, s));
    } else if (substitutional || kind.is(ModelFamily::sube)) {
        for (int s = 1; s <= count; ++s) codes(s, sub.sublattice_constituent_count(p, s));
    } else if (kind.is_plain(ModelFamily::subi)) {
        int4_record(out, {sub.ionic_marker[p]});
        charges(1);
        charges(2);
    } else if (family == ExcessStorage::none) {
        charges(1);
        codes(1, sub.sublattice_constituent_count(p, 1));
        charges(2);
        codes(2, sub.sublattice_constituent_count(p, 2));
    }

    if (!substitutional) {
        const int first = phase_table.first_constituent[p];
        const int last = phase_table.last_model_constituent[p];
        for (int s = 1; s <= count; ++s) {
            std::int32_t values[kMaxConstituents];
            int n = 0;
            // Each sublattice gets a list of its own, with one entry for every constituent from
            // first to last.
            for (int j = first; j <= last; ++j) values[n++] = sub.constituent_sublattice_index(j, s);
            out.integers(4, values, n, 20);
        }
    }

    if (phase_attributes.quadruplet_phase[p]) {
        const auto& header = phase_header_data;
        const int last_row = offset + header.quadruplet_header_count[p];
        // Pair rows start at the number of the phase's first constituent, but their end comes from
        // the count written in the phase header and not from the number of constituents.
        for (int row = phase_table.first_constituent[p]; row <= last_row; ++row) {
            std::int32_t index[kPairRowEntries];
            double value[kPairRowEntries];
            for (int k = 1; k <= kPairRowEntries; ++k) {
                index[k - 1] = header.pair_row_index(row, k);
                value[k - 1] = header.pair_row_value(row, k);
            }
            numbered(out, index, kPairRowEntries, value, kPairRowEntries);
        }
    }
}

void write_magnetic_block(RecordWriter& out, int p)
{
    const auto& data = excess_parameter_data;
    for (int g = data.first_magnetic_term[p]; g <= data.last_magnetic_term[p] && !out.stopped();) {
        // The limit leaves room in list for entry n + 1, which holds the number of terms and not a
        // constituent.
        const int n = std::clamp(data.magnetic_constituent_count[g], 0, kMaxParameterEntries - 1);
        int4_record(out, {n});
        std::int32_t list[kMaxParameterEntries];
        for (int i = 1; i <= n + 1; ++i) list[i - 1] = data.magnetic_constituents(g, i);
        out.integers(4, list, n + 1, 20);
        // The terms of one group are consecutive table entries that share the list of the first.
        // With n = 2 and entries 3, 5, 2 the group has two value records and g moves on by 2. The
        // minimum of 1 makes sure that g advances, so the loop ends also on a term count of 0.
        const int terms = std::max(data.magnetic_constituents(g, n + 1), 1);
        for (int t = g; t < g + terms; ++t) {
            const double values[2] = {data.magnetic_value_1[t], data.magnetic_value_2[t]};
            out.reals(15, 9, values, 2, 5);
        }
        g += terms;
    }
    // A count of 0 ends the block and is written also for a phase without magnetic terms.
    int4_record(out, {0});
}

// Parameters read by read_excess_parameters as groups of terms: the list with its term count,
// then one read per term.
void write_grouped_parameters(RecordWriter& out, int p)
{
    const auto& data = excess_parameter_data;
    for (int g = data.first_parameter[p]; g <= data.last_parameter[p] && !out.stopped();) {
        const int code = data.parameter_type_code[g];
        // Code 103 gives 3 members and, being 100 or more, two sets of coefficients per term. As
        // in the magnetic block, the entry after the members is the term count.
        const int m = std::clamp(code % 100, 0, kMaxParameterEntries - 1);
        int4_record(out, {code});
        std::int32_t list[kMaxParameterEntries];
        for (int i = 1; i <= m + 1; ++i) list[i - 1] = data.parameter_constituents(g, i);
        out.integers(4, list, m + 1, 20);
        const int terms = std::max(data.parameter_constituents(g, m + 1), 1);
        for (int t = g; t < g + terms; ++t) {
            double values[kParameterCoefficients];
            const int count = term_coefficients(t, code >= 100, values);
            out.reals(15, 9, values, count, 5);
        }
        g += terms;
    }
}

// Every parameter of a quadruplet phase is read in the quadruplet form, whatever its code.
void write_quadruplet_parameter(RecordWriter& out, int q)
{
    const auto& data = excess_parameter_data;
    int4_record(out, {data.parameter_type_code[q]});
    out.blanks(1);
    out.text({&parameter_index_tables.quadruplet_parameter_tag[q], 1});
    for (int i = 1; i <= 8; ++i) out.integer(4, data.parameter_constituents(q, i));
    out.end_record();
    for (int i = 1; i <= kMaxExtraTerms; ++i) {
        if (i == 4) {
            out.end_record();
        }
        out.blanks(1);
        // In a quadruplet phase the columns of the second set hold the coefficients of the extra
        // terms, which is why term_coefficients is called below for the first set alone. Three
        // pairs follow the eight integers on the first record; the rest go on the next.
        out.general(15, 9, data.parameter_coefficient(q, kGibbsTermColumns + i));
        out.fixed_exact(7, 2, data.parameter_exponent(q, i));
    }
    out.end_record();
    const std::int32_t slots[2] = {parameter_index_tables.parameter_slot(q, 1), parameter_index_tables.parameter_slot(q, 2)};
    double values[kParameterCoefficients];
    const int count = term_coefficients(q, false, values);
    numbered(out, slots, 2, values, count);
}

// Integers before the coefficients of an aqueous-family parameter, as read_aqueous_model_block
// takes them.
int aqueous_family_integers(int p, int code)
{
    const auto& kind = model_kind(p);
    // The last two digits of the code give the member count m. In the us group code 2 takes 3
    // integers and code 4 takes 4; for a family not named here code 102 takes 2, and m above 4
    // keeps the default of 1. A code above 200 takes 3 in any family, so that test has to come
    // last.
    const int m = code % 100;
    int i = 1;
    if (kind.in(ModelGroup::pi) || kind.is(ModelFamily::hoch)) {
        i = 3;
    } else if (kind.in(ModelGroup::us)) {
        i = m == 2 ? 3 : m;
    } else if (kind.is_plain(ModelFamily::bdef)) {
        i = 1;
    } else if (m <= 4) {
        i = m;
    }
    if (code > 200) i = 3;
    return i;
}

void write_parameters(RecordWriter& out, int p)
{
    const auto& data = excess_parameter_data;
    const auto& kind = model_kind(p);
    const bool pair_fraction = phase_attributes.pair_fraction_phase[p];
    const int first = data.first_parameter[p];
    const int last = data.last_parameter[p];
    // The order of the tests matters, since the first that holds fixes the layout. Pair-fraction
    // phases come before the grouped form even if they have excess storage, and subx is kept out
    // of the grouped form and goes on to the tests below.
    if (pair_fraction || (phase_attributes.excess_storage[p] != ExcessStorage::none && !kind.is_plain(ModelFamily::subx))) {
        if (!pair_fraction) return write_grouped_parameters(out, p);
        for (int q = first; q <= last && !out.stopped(); ++q) {
            const int code = data.parameter_type_code[q];
            // Two integers for each member: code 103 takes 6 integers and two sets of
            // coefficients.
            single_parameter(out, q, 2 * (code % 100), code >= 100, false);
        }
        return;
    }
    if (kind.is_plain(ModelFamily::gaye)) {
        for (int q = first; q <= last && !out.stopped(); ++q) single_parameter(out, q, 3, data.parameter_type_code[q] >= 100, false);
        return;
    }
    if (phase_attributes.quadruplet_phase[p]) {
        for (int q = first; q <= last && !out.stopped(); ++q) write_quadruplet_parameter(out, q);
        return;
    }
    if (kind.in(ModelGroup::q)) {
        for (int q = first; q <= last && !out.stopped(); ++q) {
            const int code = data.parameter_type_code[q];
            const int m = code % 100;
            // A single member takes 1 integer, more members take two each: code 1 gives 1, code 2
            // gives 4.
            single_parameter(out, q, m == 1 ? 1 : 2 * m, code >= 100, false);
        }
        return;
    }
    const bool pitzer_value = kind.is_plain(ModelFamily::pimz) || kind.is_plain(ModelFamily::picz);
    for (int q = first; q <= last && !out.stopped(); ++q) {
        const int code = data.parameter_type_code[q];
        // Codes from 100 to 200 have two sets of coefficients; above 200 there is one set and no
        // additional value, even in pimz and picz phases.
        single_parameter(out, q, aqueous_family_integers(p, code), code >= 100 && code <= 200, pitzer_value && code <= 200);
    }
}

void write_designations(RecordWriter& out, int p)
{
    const auto& data = excess_parameter_data;
    const int count = std::max(data.last_designation[p] - data.first_designation[p] + 1, 0);
    // The record stands where another parameter's code would, and its value of 0 or less marks the
    // end of the parameters. It is therefore written also without designations, when
    // last_designation lies below first_designation and the count becomes 0.
    int4_record(out, {-count});
    for (int d = data.first_designation[p]; d <= data.last_designation[p] && !out.stopped(); ++d) {
        const int c[3] = {data.designation_member_as_read(d, 1), data.designation_member_as_read(d, 2),
                          data.designation_member_as_read(d, 3)};
        for (const int member : c) out.column_integer(kDesignationField, member);
        // Members 4, 7 and 9 give the pairs 4 7, 4 9 and 7 9, each after its own text. All fields
        // are fixed columns of width 5: 15 characters for the members, 45 for the three pairs with
        // their texts and 5 for the fixed member, 65 in all. A member too wide for its column
        // stops the write.
        const int pairs[3][2] = {{c[0], c[1]}, {c[0], c[2]}, {c[1], c[2]}};
        for (int k = 1; k <= 3; ++k) {
            out.column_text(data.designation_text(d, k).view(), kDesignationField);
            out.column_integer(kDesignationField, pairs[k - 1][0]);
            out.column_integer(kDesignationField, pairs[k - 1][1]);
        }
        out.column_integer(kDesignationField, data.designation_fixed_member[d]);
        out.end_record();
    }
}

}  // namespace

void write_constituent_model_values(RecordWriter& out, int p, int j)
{
    const auto& header = phase_header_data;
    if (!constituent_status.ordinary_constituent[j]) {
        // Takes the factor ln 10 out again: a file value of 2 is kept as 4.60517 and is written as
        // 2. This comes before the test for a mixture phase, so the record is also written outside
        // mixture phases.
        return real12_record(out, {header.log10_term_a[j] * kLog10E, header.log10_term_b[j] * kLog10E});
    }
    if (!is_mixture_phase(p)) return;
    const auto& kind = model_kind(p);
    if (phase_attributes.site_constrained_phase[p] || phase_attributes.pair_fraction_phase[p]) {
        if (kind.is_plain(ModelFamily::qusl) && phase_attributes.excess_storage[p] == ExcessStorage::none) {
            // The reader turned the two values into the charge and the inverse sublattice charges.
            const double q1 = sublattice_sites.sublattice_charge(sublattice_bounds.constituent_sublattice_slot(j, 1), 1);
            const double q2 = sublattice_sites.sublattice_charge(sublattice_bounds.constituent_sublattice_slot(j, 2), 2);
            // A charge of 6 with sublattice charges 3 and 2 gives back the file values 2 and 3.
            // Neither sublattice charge may be 0.
            return real12_record(out, {species_table.charge[j] / q1, species_table.charge[j] / q2});
        }
        return real12_record(out, {sublattice_sites.constituent_coordination(j, 1), sublattice_sites.constituent_coordination(j, 2)});
    }
    if (kind.is_plain(ModelFamily::gaye)) {
        return realint_record(out, {{sublattice_sites.constituent_coordination(j, 1), header.constituent_model_integer(j, 1)},
                                    {sublattice_sites.constituent_coordination(j, 2), header.constituent_model_integer(j, 2)}});
    }
    if (phase_attributes.quadruplet_phase[p]) {
        const double values[5] = {sublattice_sites.constituent_coordination(j, 1), sublattice_sites.constituent_coordination(j, 2),
                                  header.quadruplet_values(j, 1), header.quadruplet_values(j, 2), header.quadruplet_values(j, 3)};
        out.reals(12, 6, values, 5, 6);
        if (kind.is(ModelFamily::subq)) real12_record(out, {header.constituent_header_value[j]});
        return;
    }
    if (kind.in(ModelGroup::q)) {
        realint_record(out, {{species_table.charge[j], header.constituent_model_integer(j, 1)}});
        // Only a constituent of negative charge has the second pair.
        if (species_table.charge[j] < 0.0) {
            realint_record(out, {{species_table.charge_squared[j], header.constituent_model_integer(j, 2)}});
        }
    }
}

void write_model_blocks(RecordWriter& out, int p)
{
    const auto& kind = model_kind(p);
    const auto& table = phase_table;
    if (kind.in(ModelGroup::id) || kind.in(ModelGroup::ht)) return;
    // An aqueous phase needs more than two constituents, counted from its offset, to have model
    // blocks at all.
    if (is_aqueous_phase(p) && table.last_model_constituent[p] <= table.constituent_offset[p] + 2) return;
    if (phase_attributes.sublattice_phase[p]) write_sublattice_block(out, p);
    // A phase with one constituent still has its sublattice block, but nothing after it: neither
    // the 0 that ends the magnetic block nor the count of designations is written.
    if (table.constituent_count[p] < 2) return;
    if (is_magnetic_phase(p)) write_magnetic_block(out, p);
    write_parameters(out, p);
    write_designations(out, p);
}

}  // namespace qv
