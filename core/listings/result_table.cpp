// The result table: display values, frame, incoming amounts, mixture and pure condensed phases.
#include "data/constituent_view.hpp"
#include "data/model_names.hpp"
#include "listings/result_table.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/data_model.hpp"
#include "data/phase_status.hpp"
#include "data/sublattice_tables.hpp"
#include "properties/fluid_eos.hpp"
#include "setup/unit_labels.hpp"
#include "solver/shared/build_order_index.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/conditions.hpp"
#include "listings/extended_properties.hpp"
#include "listings/listing_work.hpp"
#include "listings/merge_identical_copies.hpp"
#include "listings/phase_details.hpp"
#include "listings/settings_listing.hpp"
#include "listings/table_footnotes.hpp"
#include "listings/table_writer.hpp"
#include "setup/unit_settings.hpp"
#include "listings/write_phase_notes.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/system_totals.hpp"

namespace qv {
namespace {

// Prints the complete result table on one unit, from the temperature line to the footnotes.
// write_result_table first has the header step compute display amounts, fractions and print
// orders, then writes incoming amounts, warnings, mixture phases, pure phases and property blocks.
// The steps communicate through equilibrium_results and listing_work, so their order is fixed:
// orders and markers must exist before phases are listed. During the listing the gas entries of
// reported_results.activity hold fugacities in the user's pressure unit; the original activities
// are saved by the header step and put back after the last phase line.
constexpr double kAboveOne = 1.0000000001;
constexpr std::string_view kSeparator =
    "*************************************************************************";  // 73
constexpr std::string_view kPropertyHeading =
    "      Cp             H              S              G              V";
constexpr std::string_view kInitialHeading =
    "    Cp_INI         H_INI          S_INI          G_INI          V_INI";
constexpr std::string_view kDeltaHeading =
    "   DELTA Cp       DELTA H        DELTA S        DELTA G        DELTA V";

bool is_subs(int p) { return model_kind(p).is_plain(ModelFamily::subs); }
// Governs both the initial and the difference block, so the two appear together or not at all.
bool stream_properties_on()
{
    return calculation_control.input_mode.is(InputSource::stream_amounts) && calculation_options.stream_properties;
}

std::string_view phase_name_field(int p) { return phase_table.phase_name[p].view(); }
std::string_view phase_name_text(int p)
{
    // The length is clamped to 1..kNameWidth, so the text has at least one character and
    // join_names can drop the leading one.
    return phase_table.phase_name[p].view().substr(
        0, static_cast<std::size_t>(std::clamp(phase_table.phase_name_length[p], 1, kNameWidth)));
}

// The fraction of each constituent of mixture phase p as the phase heading says.
void prepare_fractions(int p)
{
    auto& r = equilibrium_results;
    const auto& shown = reported_results;
    const int first = phase_table.first_constituent[p];
    const int last = phase_table.last_constituent[p];
    // The caller must have summed the displayed phase amount already; the last case below divides
    // by it.
    const double d = r.displayed_phase_amount[p];
    if (is_aqueous_phase(p)) {
        // Without activity or without its first constituent, an aqueous phase has no usable
        // molality, and its displayed fractions are left untouched.
        if (!(shown.phase_activity[p] > 0.0 && shown.mole_fraction[first] > 0.0)) return;
        double m = reference_state_data.molality_factor[p];
        if (unit_settings.amount_unit != 0) {
            // Cancels the scale of the chosen mass unit. With molar masses 18 and 58, factors of
            // 0.018 and 0.058 multiply m by 1000, and the second constituent then counts 0.058 *
            // 1000 = 58, the same as with factors 18 and 58.
            m = m * species_table.molar_mass[first] / unit_settings.amount_factors[first];
        }
        for (int j = first; j <= last; ++j) {
            r.displayed_fraction[j] = unit_settings.amount_factors[j] * m * shown.mole_fraction[j];
        }
        return;
    }
    // A phase with no amount offers nothing to divide by, so its fractions come from the mole
    // fractions, weighted by the unit factors and normalised. Mole fractions 0.5 and 0.5 with
    // factors 10 and 30 give 5 and 15, hence 0.25 and 0.75.
    if (is_subs(p) || !(shown.phase_amount[p] > 0.0)) {
        if (!(shown.phase_activity[p] > 0.0)) return;
        for (int j = first; j <= last; ++j) r.displayed_fraction[j] = shown.mole_fraction[j] * unit_settings.amount_factors[j];
        // Normalised within each sublattice of a " SUBS " phase, else within the phase.
        const auto normalise = [&](int from, int to) {
            double sum = 0.0;
            for (int j = from; j <= to; ++j) sum += r.displayed_fraction[j];
            // A group whose weighted fractions sum to zero, or an empty range, is left as it is
            // instead of being divided by zero.
            if (sum == 0.0) return;
            for (int j = from; j <= to; ++j) r.displayed_fraction[j] /= sum;
        };
        if (is_subs(p)) {
            int from = first;
            for (int s = 1; s <= sublattice_table.sublattice_count[p]; ++s) {
                // The constituents of the sublattices follow one another. From 10 with counts 3
                // and 2, the ranges are 10 to 12 and 13 to 14. A count of 0 gives an empty range
                // and leaves `from` where it was; the min keeps the range inside the phase.
                const int to = std::min(from + sublattice_table.sublattice_constituent_count(p, s) - 1, last);
                normalise(from, to);
                from = to + 1;
            }
        } else {
            normalise(first, last);
        }
        return;
    }
    // A phase of massless constituents shows no amount in a mass unit, and no fraction.
    for (int j = first; j <= last; ++j) r.displayed_fraction[j] = d != 0.0 ? r.displayed_amount[j] / d : 0.0;
}

// The T, P and V lines and the display values, orders and keys.
void write_result_table_header(std::int32_t unit)
{
    const SystemCounts& c = system_counts;
    auto& r = equilibrium_results;
    auto& shown = reported_results;
    auto& w = listing_work;
    format_temperature_line(unit);
    format_pressure_line(unit);
    format_volume_line(unit);

    if (c.mixture_constituent_count > 0) {
        for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
            if (phase_status.phase_state[p] != kPhaseExcluded) {
                if (p == 1) {
                    // Fugacities: a real fluid's activity is one already, in bar.
                    const double to_user = internal_to_user(UnitKind::pressure);
                    for (int k = 1; k <= c.gas_constituent_count; ++k) {
                        const double f =
                            (is_named_fluid(default_model_records(), k) ? 1.0 : calculation_control.pressure) * to_user;
                        // Saved before the next line overwrites it; write_result_table restores
                        // the activity from here.
                        w.saved_gas_activity[k] = shown.activity[k];
                        // An activity at or below kSmallestKept is not scaled, and a scaled one is
                        // not allowed to fall below it. Both therefore meet the test that later
                        // sets the " <" marker.
                        if (shown.activity[k] > kSmallestKept) shown.activity[k] = std::max(shown.activity[k] * f, kSmallestKept);
                        w.order.key[k] = shown.activity[k];
                        // Gas amounts and fractions are copied without a unit factor, so the gas
                        // is shown in mol whatever amount unit is chosen.
                        r.displayed_fraction[k] = shown.mole_fraction[k];
                        r.displayed_amount[k] = shown.species_amount[k];
                    }
                    r.displayed_phase_amount[1] = shown.phase_amount[1];
                    // Leaves the gas constituents in order of fugacity in order.index, where
                    // list_mixture_phase reads them.
                    build_order_index(w.order.arrays(), 1, c.gas_constituent_count, OrderIndex::by_key);
                } else {
                    r.displayed_phase_amount[p] = 0.0;
                    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
                        r.displayed_amount[j] =
                            shown.phase_amount[p] > 0.0 ? shown.species_amount[j] * unit_settings.amount_factors[j] : 0.0;
                        r.displayed_phase_amount[p] += r.displayed_amount[j];
                    }
                    // Must follow the loop above, which completes the phase total that the
                    // fractions are divided by.
                    prepare_fractions(p);
                }
            }
            // The phase ordering below works in the same index array as the gas constituents. Its
            // entries are saved here, after the gas order was built in the pass for phase 1, and
            // are put back once the phases are ordered.
            w.saved_order[p] = w.order.index[p];
        }

        // Phase order: the gas first, then by displayed amount, ties by phase activity. Copies
        // of one phase with nearly equal activities keep their copy order.
        w.order.key[1] = kHuge;
        for (int p = 2; p <= c.mixture_phase_count; ++p) w.order.key[p] = shown.phase_activity[p];
        for (int p = 2; p <= c.mixture_phase_count; ++p) {
            const int n = phase_copy_table.copy_count[p];
            // Compares neighbouring entries of the copy list, at most entries 0 with 1 and 1 with
            // 2.
            for (int e = 0; e + 1 <= n && e + 1 <= 2; ++e) {
                const int a = phase_copy_table.copy_list(p, e);
                const int b = phase_copy_table.copy_list(p, e + 1);
                if (a < 1 || b < 1 || a > kMaxMixturePhases || b > kMaxMixturePhases) continue;
                auto& key = w.order.key;
                // The tolerance is relative to the second key: 1.00000000005 beside 1 differs by
                // 5e-11, less than 1e-10, and becomes an exact tie. Without this, rounding noise
                // could swap the copies.
                if (std::fabs(key[a] - key[b]) < 1e-10 * key[b]) key[a] = key[b];
            }
        }
        build_order_index(w.order.arrays(), c.first_phase, c.mixture_phase_count, OrderIndex::mixture_phases);
        // Gives the gas constituents their order back; the phase order itself is read from
        // order.classes.
        for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) w.order.index[p] = w.saved_order[p];
    }

    if (c.phase_count > c.mixture_phase_count && c.first_condensed_constituent >= 1) {
        for (int j = c.first_condensed_constituent; j <= c.species_count; ++j) {
            r.displayed_amount[j] = shown.species_amount[j] * unit_settings.amount_factors[j];
            w.order.key[j] = shown.activity[j];
        }
        build_order_index(w.order.arrays(), c.first_condensed_constituent, c.species_count, OrderIndex::then_by_amount);
    }
}

// The 33-character label: name field, status character, extrapolation and volume markers.
void set_constituent_label(int j)
{
    const auto& slot = shown_name(j);
    auto& label = listing_work.constituent_label;
    // The name is copied first because the markers set below have fixed positions and must not be
    // overwritten by it. A filled label also tells write_pure_phases that mixture lines were
    // printed before.
    for (int i = 1; i <= kNameWidth; ++i) label[i] = slot[i];
    label[29] = shown_status(j);
    label[30] = table_marks.extrapolation[j];
    label[31] = slot[31];
    label[32] = ' ';
    label[33] = ' ';
}

// A line of 74 composed characters whose activity stands in columns 64-74, written with the
// activity marker of constituent j in columns 63-64.
void write_with_marker(TableWriter& line, int j, std::int32_t unit)
{
    TableWriter out(unit);
    // The 74 columns are the label (33), amount (11), gap (4), fraction (11), gap (4) and activity
    // (11). The two marker characters cover the last gap column and the leading column of the
    // activity field, so that field must start with a blank, as it does for a positive activity.
    out.blanks(1).text(line.columns(2, 62)).text(listing_work.activity_marker[j].view()).text(line.columns(65, 74));
    out.end_line();
}

void write_mixture_constituent(int p, int j, std::int32_t unit)
{
    const auto& r = equilibrium_results;
    set_constituent_label(j);
    const std::string_view label = listing_work.constituent_label.view();
    const double a = reported_results.activity[j];
    const double f = r.displayed_fraction[j];
    const double d = r.displayed_phase_amount[p];
    TableWriter line(unit);
    line.text(label);
    // Without a positive activity neither fraction nor activity is shown. The line is finished
    // directly, since there is no activity for a marker to stand beside.
    if (!(a > 0.0)) {
        line.exponent(11, 4, 0.0).text("     NOT CALCD.     NOT CALCD.").end_line();
    } else {
        // The three forms fill the same 41 columns after the label: 11 + 19 + 11, 30 + 11, or 11 +
        // 4 + 11 + 4 + 11. The activity thus ends up in columns 64-74, where write_with_marker
        // expects it; a changed text must keep its width.
        if (!(f > 0.0) && !(d > 0.0)) {
            line.exponent(11, 4, 0.0).text("     NOT CALCD.    ").exponent(11, 4, a);
        } else if (!(f > 0.0)) {
            line.text(" NOT CALCD.     NOT CALCD.    ").exponent(11, 4, a);
        } else {
            line.exponent(11, 4, r.displayed_amount[j]).blanks(4).exponent(11, 4, f).blanks(4).exponent(11, 4, a);
        }
        write_with_marker(line, j, unit);
    }
    // Runs for constituents without a result too, since their labels can carry the same marks.
    count_table_footnotes(j);
}

// The 20-character label of a phase heading, without its "ACTIVITY".
std::string_view heading_label(int p) { return listing_work.phase_heading[p].view().substr(0, 20); }

// Phase line, constituents, total line and details of mixture phase p.
void list_mixture_phase(int p, bool first, std::int32_t unit)
{
    const auto& r = equilibrium_results;
    const auto& shown = reported_results;
    auto& w = listing_work;
    const bool gas = p == 1;
    // The column heading is printed once, above the first phase, with that phase's own fraction
    // label.
    if (first) {
        TableWriter out(unit);
        out.blank_line();
        out.blanks(33).text("EQUIL AMOUNT").text(heading_label(p)).text(gas ? "FUGACITY" : "ACTIVITY").end_line();
    }
    // The phase line is built in the shared line, where merging may extend it.
    ListingLine& line = text_line_buffer.line;
    line.blank();
    put_text(1, " PHASE:");
    put_text(8, phase_name_field(p));
    if (first && gas) {
        // The gas is listed in mol, so its unit is fixed here while the other phases show the
        // chosen amount label.
        put_text(36, "  mol");
        put_text(68, unit_settings.pressure_label.view());
    } else {
        put_text(36, " ");
        put_text(37, unit_settings.amount_label.view());
        // Later phases may use another kind of fraction than the first, so each carries its own
        // heading. Starting at column 46, it puts "ACTIVITY" at column 66, as in the first heading
        // (33 + 12 + 20 characters before it).
        if (!first) put_text(46, w.phase_heading[p].view());
    }
    const int n = phase_copy_table.copy_count[p];
    // Merging must come before the line is written, because it may add to it. The test asks for a
    // later copy: if the list entry is 6, phases 4 and 5 try to merge and phase 6 does not.
    if (n > 0 && p < phase_copy_table.copy_list(p, std::min(n, 2))) merge_identical_copies(p);
    TableWriter(unit).text_line_buffer_line();

    if (gas) {
        for (int k = 1; k <= system_counts.gas_constituent_count; ++k) {
            // The gas runs through the fugacity order; the other phases below keep the order of
            // their constituents in the tables.
            const int j = listing_work.order.index[k];
            if (is_excluded(reported_results.constituent_code[j])) continue;
            write_mixture_constituent(p, j, unit);
        }
    } else {
        // The constituents of the data-file; the pairs and quadruplets a quasichemical phase
        // derives from them follow in its details.
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_gibbs_constituent[p]; ++j) {
            if (is_excluded(reported_results.constituent_code[j])) continue;
            write_mixture_constituent(p, j, unit);
        }
    }

    const double d = r.displayed_phase_amount[p];
    TableWriter total(unit);
    total.text(" TOTAL:").blanks(26).exponent(11, 4, d);
    // Molalities do not add up to one, and site fractions do so per sublattice, so these totals
    // leave the fraction column blank. The 19 blanks equal the 4 + 11 + 4 columns of the other
    // form.
    if (is_aqueous_phase(p) || is_subs(p)) {
        total.blanks(19).exponent(11, 4, shown.phase_activity[p]);
    } else {
        total.blanks(4).exponent(11, 4, 1.0).blanks(4).exponent(11, 4, shown.phase_activity[p]);
    }
    total.end_line();

    // The exact comparison with 1 also admits a stable phase without a displayed amount, such as
    // one of massless constituents in a mass unit. prepare_headings_and_markers sets nearly equal
    // activities of one model family to exactly 1 for this test.
    if (d > 0.0 || shown.phase_activity[p] == 1.0) {
        // A full list stops the recording, not the printing: the details are still written.
        if (w.detail_count < kMaxPhases) w.detail_phase[++w.detail_count] = p;
        write_phase_details(p, unit);
    }
}

// The mixture phases in phase order, each followed by its unmerged copies.
void write_mixture_phases(std::int32_t unit)
{
    const SystemCounts& c = system_counts;
    const auto& order = listing_work.order.classes;
    auto& w = listing_work;
    // Starts the detail list afresh; write_pure_phases appends to it later. The blanked label on
    // the next line shows that no constituent line has been written yet.
    w.detail_count = 0;
    w.constituent_label.blank();
    bool first = true;
    for (int pos = c.phase_offset + 1; pos <= c.mixture_phase_count; ++pos) {
        const int base = order[pos];
        if (base < 1 || base > c.mixture_phase_count) continue;
        // Skips phases that were already reached as copies of an earlier one.
        if (w.listed[base] != 0 || phase_status.phase_state[base] == kPhaseExcluded) continue;
        list_mixture_phase(base, first, unit);
        first = false;
        const int n = std::min(phase_copy_table.copy_count[base], 2);
        for (int e = 1; e <= n; ++e) {
            const int copy = phase_copy_table.copy_list(base, e);
            if (copy < 1 || copy > c.mixture_phase_count) break;
            // Set before the tests below, so that a merged or excluded copy is not taken up again
            // when the outer loop reaches its own place in the order.
            w.listed[copy] = 1;
            if (phase_status.phase_state[copy] == kPhaseExcluded) break;
            // A merged copy is already represented by the line of the phase it was merged into.
            if (w.merged[copy] != 0) continue;
            list_mixture_phase(copy, false, unit);
        }
    }
}

// The pure condensed phases by displayed amount, ties by activity.
void write_pure_phases(std::int32_t unit)
{
    const SystemCounts& c = system_counts;
    const auto& r = equilibrium_results;
    auto& w = listing_work;
    if (c.first_condensed_constituent < 1) return;
    bool any = false;
    // If each pure phase is excluded, the section is dropped together with its heading.
    for (int j = c.first_condensed_constituent; j <= c.species_count; ++j) {
        any = any || reported_results.constituent_code[j] != ConstituentCode::excluded;
    }
    if (!any) return;
    TableWriter out(unit);
    // The label is still blank when no mixture constituent was printed. The table then needs its
    // full column heading; otherwise the unit line with "ACTIVITY" is enough.
    if (w.constituent_label.trimmed().empty()) {
        out.blank_line();
        out.blanks(33).text("EQUIL AMOUNT").blanks(20).text("ACTIVITY").end_line();
        out.blanks(36).text(unit_settings.amount_label.view()).end_line();
    } else {
        out.blanks(36).text(unit_settings.amount_label.view()).blanks(24).text("ACTIVITY").end_line();
    }
    for (int k = c.first_condensed_constituent; k <= c.species_count; ++k) {
        // Follows the order built in the header step, which starts at the same first constituent.
        const int j = listing_work.order.index[k];
        if (j < 1 || j > c.species_count || is_excluded(reported_results.constituent_code[j])) continue;
        set_constituent_label(j);
        TableWriter line(unit);
        line.text(w.constituent_label.view());
        const double a = reported_results.activity[j];
        if (!(a > 0.0)) {
            line.exponent(11, 4, 0.0).blanks(20).text("NOT CALCD.").end_line();
        } else {
            // Leaves the fraction column blank but keeps the activity in columns 64-74 for
            // write_with_marker.
            line.exponent(11, 4, r.displayed_amount[j]).blanks(19).exponent(11, 4, a);
            write_with_marker(line, j, unit);
        }
        if (r.displayed_amount[j] > 0.0 || a == 1.0) {
            // Records the phase number that belongs to constituent j, because the list holds
            // phases and not constituents.
            if (w.detail_count < kMaxPhases) w.detail_phase[++w.detail_count] = species_table.pure_phase[j];
        }
        count_table_footnotes(j);
    }
}

// The incoming amounts, with the stream values in stream input.
void write_incoming_amounts(std::int32_t unit)
{
    const auto& control = calculation_control;
    const auto& list = condition_list;
    const bool streams = control.input_mode.is(InputSource::stream_amounts);
    TableWriter out(unit);
    out.blank_line();
    out.text(" STREAM CONSTITUENTS").blanks(13).text(mapping_settings.amount_heading.view());
    if (streams) {
        out.text("  TEMPERATURE/")
            .text(unit_settings.temperature_letter.view())
            .text(mapping_settings.pressure_heading.view())
            .text("  STREAM");
    }
    out.end_line();
    const int count = std::min(list.condition_count, kMaxConditions);
    for (int i = 1; i <= count; ++i) {
        const int j = list.slot[i];
        // Conditions whose slot lies outside the constituents and components have no name or
        // amount to show.
        if (j < 1 || j > system_counts.last_component_slot) continue;
        const double amount = stream_table.incoming_amount[i];
        const std::string_view name = shown_name(j).view();
        // A zero amount is normally listed, but not for entries whose name begins with "e(" or
        // "e[".
        if (amount == 0.0 && (name.substr(1, 2) == "e(" || name.substr(1, 2) == "e[")) continue;
        const bool varied = list.target_interval[i] != 0.0 && control.target_variable == TargetVariable::amounts;
        // The star marks a condition that does not give an amount, or an amount that is being
        // varied. A nonzero interval with amounts as target variable is starred, unless the target
        // asks for map end points.
        const bool marked = !gives_amount(list.kind[i]) || (varied && !control.target.is(TargetKind::map_end_points));
        FixedText<kJoinedLabelWidth> label;
        join_names(label, j, marked ? LabelMark::marked : LabelMark::plain);
        out.text(label.view()).blanks(1).exponent(11, 4, amount * unit_settings.amount_factors[j]);
        if (streams) {
            const int s = stream_table.condition_stream[i];
            // A stream number out of range must not index the stream table: temperature and
            // pressure are then converted from 0, and the number is printed as it stands.
            const bool valid = s >= 1 && s <= kMaxStreams;
            out.blanks(5)
                .fixed(8, 2, convert_temperature(valid ? stream_table.stream_temperature[s] : 0.0, TemperatureConversion::to_user))
                .blanks(6)
                .exponent(11, 4, (valid ? stream_table.stream_pressure[s] : 0.0) * internal_to_user(UnitKind::pressure))
                .integer(7, s);
        }
        out.end_line();
    }
}

// Separator, heading, units line, separator and one line of the five properties.
void write_property_block(std::int32_t unit, std::string_view heading, const double (&values)[kPropertyCount])
{
    TableWriter out(unit);
    out.blanks(1).text(kSeparator).end_line();
    out.blanks(1).text(heading).end_line();
    out.blanks(1).text(listing_work.units_line.view()).end_line();
    out.blanks(1).text(kSeparator).end_line();
    // The first value takes 1 + 13 columns and each further one 2 + 13, so the five end at 14, 29,
    // 44, 59 and 74, where the separator ends as well.
    for (int k = 0; k < kPropertyCount; ++k) {
        if (k > 0) out.blanks(2);
        else out.blanks(1);
        out.exponent(13, 6, values[k]);
    }
    out.end_line();
}

// The property values of the system in user units: `which` 1 initial, 2 difference, 3 equilibrium.
void property_values(int which, double (&values)[kPropertyCount])
{
    const auto& t = system_totals;
    for (int k = 1; k <= kPropertyCount; ++k) {
        // `reported` serves as the difference, so the initial value is found by subtraction:
        // equilibrium 500 and difference 200 give 300. The totals count from 1, the output array
        // from 0.
        double v = t.equilibrium[k];
        if (which == 1) v = t.equilibrium[k] - t.reported[k];
        if (which == 2) v = t.reported[k];
        values[k - 1] = v * internal_to_user(property_unit(k));
    }
}

void write_warnings(std::int32_t unit)
{
    const SystemCounts& c = system_counts;
    const auto& r = reported_results;
    TableWriter out(unit);
    if (calculation_control.calculation_code == kCalcUnstable) {
        out.blanks(2).end_line();
        out.line(" The solution is numerically unstable");
    }
    if (result_work.negative_volume_flag) {
        out.blanks(2).end_line();
        out.line(" The calculated total volume for a phase is negative");
    }
    bool first = true;
    // Mixture phases are judged by phase activity alone, pure ones also need the status '!' or
    // '-'. The limit lies slightly above 1, so a stable phase with a rounding error of 1e-12 is
    // not reported.
    for (int p = c.first_phase; p <= c.phase_count; ++p) {
        std::string_view name;
        if (p > c.mixture_phase_count) {
            const int j = phase_table.pure_phase_constituent[p];
            if (j < 1 || j > c.species_count) continue;
            const char s = shown_status(j);
            if (!((s == '!' || s == '-') && r.activity[j] > kAboveOne)) continue;
            name = shown_name(j).view().substr(
                0, static_cast<std::size_t>(std::clamp(species_table.name_length[j], 1, kNameWidth)));
        } else {
            if (!(r.phase_activity[p] > kAboveOne)) continue;
            name = phase_name_text(p);
        }
        // The spacer line is written before the first such phase and not repeated.
        if (first) out.blanks(2).end_line();
        first = false;
        out.text(name).text(", selected as a dormant phase, has an activity > 1").end_line();
    }
}

// Phase headings and activity markers.
void prepare_headings_and_markers()
{
    const SystemCounts& c = system_counts;
    auto& r = reported_results;
    auto& w = listing_work;
    const bool mol = unit_settings.amount_unit == 0;
    if (c.mixture_constituent_count > 0) {
        for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
            std::string_view label;
            // The aqueous and sublattice tests come first because such phases have their own
            // units. Phase 1 keeps the mole fraction label in a mass unit too, in line with its
            // amounts in mol.
            if (is_aqueous_phase(p)) label = mol ? "     MOLALITY       " : "     G/KG H2O       ";
            else if (is_subs(p)) label = mol ? "  SITE FRACTION     " : "  SITE MASS FRAC    ";
            else label = (mol || p == 1) ? "  MOLE FRACTION     " : "  MASS FRACTION     ";
            w.phase_heading[p].assign(label);
            // Places the word in columns 21-28, behind the 20 characters that heading_label cuts
            // out.
            for (int i = 0; i < 8; ++i) w.phase_heading[p][21 + i] = "ACTIVITY"[i];
            if (model_kind(p).is(ModelFamily::subo) && std::fabs(r.phase_activity[p] - 1.0) < 1e-10) r.phase_activity[p] = 1.0;
            // Both flags belong to one table; left over from an earlier one, they would hide
            // phases in write_mixture_phases.
            w.merged[p] = 0;
            w.listed[p] = 0;
        }
    }
    for (int j = 1; j <= c.species_count; ++j) {
        if (reported_results.constituent_code[j] == ConstituentCode::excluded) continue;
        const double a = r.activity[j];
        // A zero activity keeps the blank marker that write_result_table set beforehand.
        if (a == 0.0) continue;
        // Values at the limits are bounds and not results, so they are marked " >" or " <". For
        // the gas, the comparison is made with the fugacity.
        if (a == kHuge) {
            w.activity_marker[j].assign(" >");
        } else if (!(a > kSmallestKept)) {
            w.activity_marker[j].assign(" <");
        } else {
            w.activity_marker[j].assign("  ");
            const int p = phase_group_data.constituent_phase[j];
            if (p > 1 && p <= c.mixture_phase_count && model_kind(p).is_plain(ModelFamily::idbs)) {
                // Reached just for activities between the two limits, so a limit value keeps both
                // its number and its marker.
                r.activity[j] /= calculation_control.pressure;
            }
        }
    }
}

}  // namespace

void join_names(FixedText<kJoinedLabelWidth>& label, std::int32_t j, LabelMark mark)
{
    const std::string_view display = species_table.full_name[j].view();
    const int la = std::clamp(species_table.full_name_length[j], 1, kFullNameWidth);
    const std::string_view slot = shown_name(j).view();
    const int lb = std::clamp(species_table.name_length[j], 1, kNameWidth);
    const int p = phase_group_data.constituent_phase[j];
    std::string_view phase;
    // The leading character of the phase name is dropped. Without a valid phase the text stays
    // empty and the label ends in two slashes.
    if (p >= 1 && p <= kMaxPhases) phase = phase_name_text(p).substr(1);
    char text[2 * kFullNameWidth];
    int n = 0;
    const auto append = [&](std::string_view s) {
        for (const char ch : s) {
            if (n < static_cast<int>(sizeof text)) text[n++] = ch;
        }
    };
    // A constituent name longer than the space reserved leaves a negative length, which becomes an
    // empty phase name here.
    const auto cut = [](std::string_view s, int length) { return s.substr(0, static_cast<std::size_t>(std::max(length, 0))); };
    // The limits keep the label within 32 characters. A full name of length 32 fits as a blank
    // plus 31 characters. A longer one is replaced by name, slash, phase and slash: with lb = 10
    // that is 10 + 1 + 20 + 1 = 32.
    if (mark == LabelMark::plain) {
        if (la <= 32) {
            append(" ");
            append(display.substr(1, static_cast<std::size_t>(la - 1)));
        } else {
            append(slot.substr(0, static_cast<std::size_t>(lb)));
            append("/");
            append(cut(phase, 30 - lb));
            append("/");
        }
    } else {
        append(" *");
        // The star takes one more column, so the limit drops to 31 and the phase gets 29 - lb
        // characters: with lb = 10, 2 + 9 + 1 + 19 + 1 = 32 again.
        if (la <= 31) {
            append(display.substr(1, static_cast<std::size_t>(la - 1)));
        } else {
            append(slot.substr(1, static_cast<std::size_t>(lb - 1)));
            append("/");
            append(cut(phase, 29 - lb));
            append("/");
        }
    }
    label.assign({text, static_cast<std::size_t>(n)});
}

void write_result_table(std::int32_t unit)
{
    const SystemCounts& c = system_counts;
    auto& r = reported_results;
    auto& w = listing_work;
    // Clears each slot, because prepare_headings_and_markers passes over excluded and
    // zero-activity constituents, which would otherwise keep a marker of the previous table.
    for (int j = 1; j <= kMaxSlots; ++j) w.activity_marker[j].assign("  ");
    write_result_table_header(unit);
    reset_table_footnotes();

    // Units under the five property headings.
    w.units_line.blank();
    const auto put = [&](int column, std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) w.units_line[column + static_cast<int>(i)] = s[i];
    };
    // The columns match the property headings: the entropy unit stands under Cp and S, the energy
    // unit under H and G, the volume unit under V.
    put(4, unit_settings.entropy_label.view());
    put(21, unit_settings.energy_label.view());
    put(34, unit_settings.entropy_label.view());
    put(51, unit_settings.energy_label.view());
    put(66, unit_settings.volume_label.view());

    write_incoming_amounts(unit);
    double values[kPropertyCount];
    if (stream_properties_on()) {
        property_values(1, values);
        write_property_block(unit, kInitialHeading, values);
    }
    write_warnings(unit);
    // Must come after the header step, since the markers are judged on the fugacities, and before
    // the phase lines, which print headings and markers.
    prepare_headings_and_markers();
    if (c.mixture_constituent_count > 0) write_mixture_phases(unit);
    else {
        // Does the resets that write_mixture_phases would have done, so write_pure_phases finds an
        // empty detail list and prints its full heading.
        w.detail_count = 0;
        w.constituent_label.blank();
    }
    write_pure_phases(unit);

    // Turns the fugacities back into activities once the last phase line is written, so that the
    // code after this point reads the values of the calculation again.
    for (int k = 1; k <= c.gas_constituent_count; ++k) r.activity[k] = w.saved_gas_activity[k];

    if (stream_properties_on()) {
        property_values(2, values);
        write_property_block(unit, kDeltaHeading, values);
    }
    property_values(3, values);
    write_property_block(unit, kPropertyHeading, values);

    const auto& control = calculation_control;
    // The note tells the reader that the property block above refers to one phase and not to the
    // whole system.
    if (control.target_index == 0 && control.target.is(TargetKind::phase_property)) {
        const int p = control.target.phase;
        if (p >= 1 && p <= c.phase_count) {
            TableWriter(unit).text(" (THE EXTENSIVE PROPERTIES ARE CALCULATED FOR").text(phase_name_text(p)).text(")").end_line();
        }
    }
    write_extended_properties(unit);
    if (c.mixture_constituent_count > 0) write_removed_phase_notes(unit);
    write_table_footnotes(unit);
}

}  // namespace qv
