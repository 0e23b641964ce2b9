// Details written under a listed mixture phase: pair or quadruplet fractions, site fractions,
// composition in system components, and magnetic data or the summary of an aqueous phase.
#include "data/constituent_view.hpp"
#include "data/model_names.hpp"
#include "listings/phase_details.hpp"

#include <algorithm>
#include <string_view>

#include "data/data_model.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "listings/number_formatting.hpp"
#include "platform/codes.hpp"
#include "listings/table_writer.hpp"
#include "listings/write_phase_notes.hpp"
#include "models/solution_model_state.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/result_work.hpp"

namespace qv {
namespace {

// Writes the detail lines that follow one listed mixture phase, on the unit the caller names.
// write_phase_details checks the phase number and runs the sections in a fixed order; the pair,
// site and component sections decide for themselves whether the phase has something to show and
// otherwise return without output. Rows are composed in the shared text_line_buffer, which is
// blanked before each of them, so a row must be written out before another helper starts its own.
// The results are read here and not changed.
constexpr double kAlmostOne = 0.9999999999;
constexpr int kNameColumns = 24;

// Neither absent nor the only occupant: a fraction worth listing.
bool is_partial(double x) { return x != 0.0 && !(x > kAlmostOne); }

// Writes TextLineBuffer behind four blanks, up to its last non-blank character.
void write_indented(std::int32_t unit)
{
    // The clamp at 0 matters for a blank line: a length that is not positive gives an empty text
    // instead of a huge unsigned count.
    const std::string_view all = text_line_buffer.line.view();
    const int n = trimmed_length(all);
    TableWriter(unit).blanks(4).text(all.substr(0, static_cast<std::size_t>(n > 0 ? n : 0))).end_line();
}

std::string_view sublattice_name(int slot, int s)
{
    // Position 0 of the stored name is skipped and up to 24 characters are taken, which end before
    // the value field at column 30.
    return sublattice_table.sublattice_constituent_name(slot, s).view().substr(1, kNameColumns);
}

bool is_vacancy(std::string_view name)
{
    // Compares the first two characters in either case, so the leading position of the stored name
    // must already be cut off, as sublattice_name does.
    return name.size() >= 2 && (name[0] == 'V' || name[0] == 'v') && (name[1] == 'A' || name[1] == 'a');
}

// The column of the pair fractions: the first of 49, 64, .., 139 beyond the longest pair name.
int pair_fraction_column(int p)
{
    // A longest name of 48 gives column 49, one of 49 gives 64 and one of 70 gives 79. The search
    // stops at 139 even for a longer name.
    int c = 49;
    while (c < 139 && !(c > pair_fraction_data.longest_pair_name[p])) c += 15;
    return c;
}

// One pair, quadruplet or pair entry: its name behind three blanks, its fraction at column c.
void write_pair_line(const PairName& name, double fraction, int c, std::int32_t unit)
{
    text_line_buffer.line.blank();
    put_text(4, name.view());
    // The negative column rules out the integer form, so a fraction of 1 is still printed as a
    // real number.
    format_real_field(RealInsert::write_line, -c, fraction, unit);
}

void write_pair_fractions(int p, std::int32_t unit)
{
    const auto& r = reported_results;
    const auto& names = pair_fraction_data;
    const bool quadruplets = phase_attributes.quadruplet_phase[p];
    const int c = pair_fraction_column(p);
    // In these phases the pairs or quadruplets are constituents, so their fractions are found by
    // constituent index. The qsol family keeps its pairs in a separate entry table, read further
    // down.
    if (quadruplets || model_kind(p).is_plain(ModelFamily::quas)) {
        TableWriter(unit).text(quadruplets ? "    Mole fraction of quadruplets:" : "    Mole fraction of pairs:").end_line();
        for (int k = phase_table.first_constituent[p]; k <= phase_table.last_constituent[p]; ++k) {
            if (r.pair_fraction[k] > 0.0) write_pair_line(names.pair_name[k], r.pair_fraction[k], c, unit);
        }
        // The phase's amount in pairs (quadruplets), as the minimiser counted it.
        text_line_buffer.line.blank();
        put_text(1, "    Total amount/mol");
        format_real_field(RealInsert::write_line, -c, result_work.saved_phase_amount[p], unit);
        return;
    }
    if (!model_kind(p).is_plain(ModelFamily::qsol)) return;
    const int first = names.first_entry[p];
    const int last = std::min(names.last_entry[p], kMaxPairEntries);
    // A phase without entries returns before the heading, so no empty section appears.
    if (first < 1 || last < first) return;
    TableWriter(unit).text("    Mole fraction of pairs:").end_line();
    for (int e = first; e <= last; ++e) {
        const double fraction = pair_entry_fractions.fraction[e];
        if (fraction > 0.0) write_pair_line(names.entry_name[e], fraction, c, unit);
    }
}

void write_site_fractions(int p, std::int32_t unit)
{
    const auto& sub = sublattice_table;
    if (p > kMaxMixturePhases || !phase_attributes.sublattice_phase[p]) return;
    // The constituent lines of the result table already give this family's fractions sublattice by
    // sublattice.
    if (model_kind(p).is_plain(ModelFamily::subs)) return;
    int s_count = sub.sublattice_count[p];
    if (s_count < 1 || s_count > kMaxSublattices) return;
    const int offset = phase_table.constituent_offset[p];
    // A last sublattice occupied by vacancies alone is not listed. With three sublattices the
    // first two remain; with one or two, nothing is written at all.
    if (sub.sublattice_constituent_count(p, s_count) == 1 && is_vacancy(sublattice_name(offset + 1, s_count))) {
        if (s_count < 3) return;
        --s_count;
    }
    const auto y = [&](int i, int s) { return solution_model_state.site_fraction(offset + i, s); };
    bool any = false;
    double site_total = 0.0;
    bool sites_given = true;
    // Runs over the full count, not s_count, so the sites of a dropped vacancy sublattice stay in
    // the total. Sites 1, 3 and 4 give stoichiometries 0.125 and 0.375 for the first two. One site
    // number that is not positive replaces the ratios of the whole phase by a text.
    for (int s = 1; s <= sub.sublattice_count[p]; ++s) {
        site_total += sublattice_sites.site_number(p, s);
        sites_given = sites_given && sublattice_sites.site_number(p, s) > 0.0;
    }
    // Looks for one constituent that shares its sublattice. If each sublattice has a single
    // occupant, the fractions tell nothing new and the section is left out.
    for (int s = 1; s <= s_count; ++s) {
        for (int i = 1; i <= sub.sublattice_constituent_count(p, s); ++i) any = any || is_partial(y(i, s));
    }
    if (!any) return;
    TableWriter(unit).text("    Site fraction of sublattice constituents:").end_line();
    for (int s = 1; s <= s_count; ++s) {
        if (s > 1) {
            TableWriter(unit).blanks(4).text(std::string_view(
                "----------------------------------------------------------------------")).end_line();
        }
        // Marks the first row written, not constituent 1, because constituents with a zero
        // fraction are skipped and the stoichiometry must still appear once per sublattice.
        bool first = true;
        for (int i = 1; i <= sub.sublattice_constituent_count(p, s); ++i) {
            if (!(y(i, s) > 0.0)) continue;
            ListingLine& line = text_line_buffer.line;
            line.blank();
            put_text(1, sublattice_name(offset + i, s));
            // Unit 0 is a filler: in_place just fills the shared line, which write_indented puts
            // out once the row is complete.
            format_real_field(RealInsert::in_place, -30, y(i, s), 0);
            if (first) {
                if (sites_given && site_total > 0.0) {
                    put_text(45, "Stoichiometry =");
                    format_real_field(RealInsert::in_place, 60, sublattice_sites.site_number(p, s) / site_total, 0);
                } else {
                    put_text(47, "Stoichiometry calculated");
                }
            }
            first = false;
            write_indented(unit);
        }
    }
}

void write_component_composition(int p, std::int32_t unit)
{
    const SystemCounts& c = system_counts;
    const auto& r = reported_results;
    const int n = c.component_count;
    bool any = false;
    // A phase made of one component has a fraction of 1 and zeros, none of them partial, so it
    // gets no table.
    for (int k = 1; k <= n; ++k) any = any || is_partial(r.phase_component_fraction(p, k));
    if (!any) return;
    double mass_sum = 0.0;
    for (int k = 1; k <= n; ++k) {
        // Sums mole fraction times molar mass, the divisor of the mass fractions. Two components
        // at 0.5 with molar masses 10 and 30 sum to 20 and give 0.25 and 0.75.
        mass_sum += r.phase_component_fraction(p, k) * species_table.molar_mass[c.first_component_slot + k - 1];
    }
    TableWriter(unit)
        .text("    System component              Amount/mol    Amount/gram   Mole fraction  Mass fraction")
        .end_line();
    for (int k = 1; k <= n; ++k) {
        const double x = r.phase_component_fraction(p, k);
        // Tests for exact zero, so a component with a negative fraction still gets its row.
        if (x == 0.0) continue;
        const int slot = c.first_component_slot + k - 1;
        const double m = species_table.molar_mass[slot];
        const double amount = result_work.phase_component_amount(p, k);
        ListingLine& line = text_line_buffer.line;
        line.blank();
        put_text(1, shown_name(slot).view().substr(1, kNameColumns));
        format_real_field(RealInsert::in_place, -30, amount, 0);
        format_real_field(RealInsert::in_place, -45, amount * m, 0);
        format_real_field(RealInsert::in_place, -60, x, 0);
        format_real_field(RealInsert::in_place, -75, mass_sum == 0.0 ? 0.0 : x * m / mass_sum, 0);
        write_indented(unit);
    }
}

// One labelled value: the label from column 1, the value at `column`.
void write_labelled(std::string_view label, int column, double value, std::int32_t unit)
{
    text_line_buffer.line.blank();
    put_text(1, label);
    format_real_field(RealInsert::write_line, column, value, unit);
}

// pH and Eh where they were found, then the values the aqueous model kept for the phase.
void write_aqueous_summary(int p, std::int32_t unit)
{
    const auto& r = reported_results;
    const ReferenceStateData& a = reference_state_data;
    if (r.phase_eh[p] < kHuge || r.phase_ph[p] < kHuge) {
        // The column passed is the one right after the label: "    pH =" has 8 characters, so the
        // value starts at 9. A changed label needs a changed column. Positive columns let whole
        // numbers take the integer form.
        write_labelled("    pH =", 9, r.phase_ph[p], unit);
        if (r.phase_eh[p] < kHuge) write_labelled("    Eh/V =", 11, r.phase_eh[p], unit);
    }
    write_labelled("    Total solute molality =", 28, a.total_molality[p], unit);
    write_labelled("    Ionic strength =", 21, a.ionic_strength[p], unit);
    write_labelled("    Osmotic coefficient =", 26, a.osmotic_coefficient[p], unit);
    if (has_debye_hueckel_slope(p)) {
        write_labelled("    Debye-Hueckel slope =", 26, a.debye_hueckel_slope, unit);
    }
}

}  // namespace

void write_phase_details(std::int32_t p, std::int32_t unit)
{
    if (p < 1 || p > system_counts.mixture_phase_count) return;
    write_pair_fractions(p, unit);
    write_site_fractions(p, unit);
    write_component_composition(p, unit);
    // Magnetic data take precedence, so a phase with a magnetic model never reaches the aqueous
    // summary. The summary also needs a positive amount of the phase's first constituent.
    if (model_kind(p).magnetic) {
        write_phase_magnetic_data(p, unit);
    } else if (is_aqueous_phase(p) && reported_results.species_amount[phase_table.first_constituent[p]] > 0.0) {
        write_aqueous_summary(p, unit);
    }
}

}  // namespace qv
