// Extended properties of the listed phases and the system density, after the result table.
#include "listings/extended_properties.hpp"

#include <cmath>
#include <string_view>

#include "data/data_model.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "listings/listing_work.hpp"
#include "listings/number_formatting.hpp"
#include "listings/table_writer.hpp"
#include "setup/unit_settings.hpp"
#include "properties/partial_properties.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/result_work.hpp"

namespace qv {
namespace {

// Writes a table of ten properties for the phases whose details were listed, then one or two lines
// with the density of the whole system. Both parts read results that are already calculated, and
// each writes nothing when its densities are missing. The table takes its phases and units line
// from the listing work record, so the result table must have filled that first. The density lines
// are built in the shared listing line, which they overwrite.
constexpr std::string_view kHeading =
    "      Cp             H              S              G              V           Density      Thermal exp    "
    "Bulk modulus        Cv         Grueneisen";
// Matches the width of a row: ten fields of 13 and nine gaps of 2 give 130 + 18 = 148.
constexpr int kStarCount = 148;

// kHuge marks a density that has no value, so the exact comparison is intended.
bool has_density(int p) { return reported_results.phase_density[p] != kHuge; }

void write_stars(TableWriter& out)
{
    out.blanks(1);
    for (int i = 0; i < kStarCount; ++i) out.text("*");
    out.end_line();
}

// Cp, H, S, G and V of phase p in user units, then Cv.
void phase_values(int p, double (&v)[10])
{
    const auto& r = reported_results;
    const auto& shown = reported_results;
    const double rt = calculation_control.rt;
    double amount = 0.0;
    if (p > system_counts.mixture_phase_count) {
        const int j = phase_table.pure_phase_constituent[p];
        amount = shown.species_amount[j];
        const auto& pp = partial_properties;
        const double molar[5] = {pp.cp[j], pp.enthalpy[j], pp.entropy[j], pp.gibbs_energy[j], pp.volume[j]};
        // The molar values are stored divided by RT, hence the factor rt; property_unit counts
        // from 1 while k counts from 0.
        for (int k = 0; k < 5; ++k) v[k] = molar[k] * amount * rt * internal_to_user(property_unit(k + 1));
    } else {
        amount = shown.phase_amount[p];
        for (int k = 0; k < 5; ++k) {
            v[k] = partial_properties.phase_molar_property(p, k + 1) * amount * rt * internal_to_user(property_unit(k + 1));
        }
    }
    // Density, expansivity, bulk modulus and Grueneisen parameter do not depend on the amount and
    // are passed on unscaled.
    v[5] = r.phase_density[p];
    v[6] = r.phase_expansivity[p];
    v[7] = r.phase_bulk_modulus[p];
    // Cv scales with the amount but, unlike the first five values, takes no factor rt.
    v[8] = r.phase_cv[p] * amount * internal_to_user(UnitKind::energy_per_degree);
    v[9] = r.phase_gruneisen[p];
}

void write_phase_table(std::int32_t unit)
{
    const auto& w = listing_work;
    int start = 0;
    // Finds the first entry that justifies a table, with 0 meaning none. Phase 1 does not open it:
    // for entries 1, 4, 7 with no density for 4, start becomes 3.
    for (int k = 1; k <= w.detail_count && start == 0; ++k) {
        const int p = w.detail_phase[k];
        if (p != 1 && has_density(p)) start = k;
    }
    if (start == 0) return;
    TableWriter out(unit);
    write_stars(out);
    out.blanks(1).text(kHeading).end_line();
    out.blanks(1)
        .text(w.units_line.view())
        .text("           g.cm-3          K-1            bar          ")
        .text(unit_settings.entropy_label.view())
        .end_line();
    write_stars(out);
    for (int k = start; k <= w.detail_count; ++k) {
        const int p = w.detail_phase[k];
        if (!has_density(p)) continue;
        out.blanks(1).text(phase_table.phase_name[p].view().substr(1, 27).substr(
                               0, static_cast<std::size_t>(trimmed_length(phase_table.phase_name[p].view().substr(1, 27)))))
            .end_line();
        double v[10];
        phase_values(p, v);
        out.blanks(1);
        for (int i = 0; i < 10; ++i) {
            if (i > 0) out.blanks(2);
            out.exponent(13, 6, v[i]);
        }
        out.end_line();
    }
}

void write_system_density(std::int32_t unit)
{
    const auto& r = reported_results;
    const auto& work = result_work;
    if (work.negative_volume_flag || r.system_density == kHuge) return;
    TableWriter(unit).blanks(2).end_line();
    const double total = work.density_volume;
    // Phase 1 counts as the gas only when the system's phases start at 1; otherwise the gas volume
    // is 0 and one line is enough.
    const double gas = system_counts.first_phase == 1 ? work.phase_volume[1] : 0.0;
    ListingLine& line = text_line_buffer.line;
    // When the gas fills the whole volume, a density without it would divide by zero, so only the
    // total is written.
    if (gas <= 0.0 || std::fabs(gas - total) <= 1e-14 * total) {
        line.blank();
        put_text(1, " System density/g.cm-3 =");
        format_real_field(RealInsert::write_line, 25, r.system_density, unit);
        return;
    }
    // The name starts in column 33 and its length places the rest: with length 4, " =" takes
    // columns 37 and 38 and the number starts at 39.
    const int length = phase_table.phase_name_length[1];
    const std::string_view name = phase_table.phase_name[1].view().substr(0, static_cast<std::size_t>(length));
    line.blank();
    put_text(1, " System density/g.cm-3 including");
    put_text(33, name);
    put_text(33 + length, " =");
    format_real_field(RealInsert::write_line, 35 + length, r.system_density, unit);
    // The first line's text is still in the buffer and must be cleared before the second is built.
    line.blank();
    put_text(1, " System density/g.cm-3 excluding");
    put_text(33, name);
    put_text(33 + length, " =");
    // The factor 0.001 brings mass over volume to g.cm-3: masses 3000 and 500 with volumes 101 and
    // 100 give 2500 * 0.001 / 1 = 2.5.
    const double without_gas = (work.total_mass - work.phase_mass[1]) * 0.001 / (total - gas);
    format_real_field(RealInsert::write_line, 35 + length, without_gas, unit);
}

}  // namespace

void write_extended_properties(std::int32_t unit)
{
    write_phase_table(unit);
    write_system_density(unit);
}

}  // namespace qv
