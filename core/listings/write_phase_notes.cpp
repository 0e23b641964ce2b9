// Phase notes of the result table.
#include "data/model_names.hpp"
#include "listings/write_phase_notes.hpp"

#include <string_view>

#include "data/data_model.hpp"
#include "setup/calculation_control.hpp"
#include "listings/number_formatting.hpp"
#include "listings/table_writer.hpp"
#include "setup/unit_settings.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/start/remove_out_of_range_phases.hpp"

namespace qv {
namespace {

bool is_wagner(int p) { return model_kind(p).is(ModelFamily::wagn); }

// A stored length below 1 is raised to 1, so the cast cannot turn a negative value into a huge
// count and a zero length still yields one character.
std::string_view phase_name_text(int p)
{
    const int length = phase_table.phase_name_length[p];
    return phase_table.phase_name[p].view().substr(0, static_cast<std::size_t>(length < 1 ? 1 : length));
}

}  // namespace

// Read from the phases' deletion codes.
void write_removed_phase_notes(int unit)
{
    // Each phase holds a single note code, so it gets at most one line below; the three passes
    // group the lines by reason, not by phase.
    const auto& note = equilibrium_results.phase_note;
    const auto& control = calculation_control;
    TableWriter out(unit);
    if (control.pressure > kAqueousPressureLimit || control.temperature > kAqueousTemperatureLimit) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            if (!is_aqueous_phase(p) || note[p] != PhaseNote::out_of_range) continue;
            // Inside this block at least one limit is exceeded, so a pressure within its limit
            // means the temperature was too high. When both are exceeded, only the pressure is
            // named.
            out.text(phase_name_text(p))
                .text(control.pressure <= kAqueousPressureLimit ? " is deleted above 1273.15 K"
                                                                 : " is deleted above 5000 bar")
                .end_line();
        }
    }
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!is_aqueous_phase(p) || note[p] != PhaseNote::no_liquid_water) continue;
        out.text(phase_name_text(p)).text(" is deleted where water is not liquid").end_line();
    }
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        // Only this reason is also reported for Wagner phases.
        if (!(is_wagner(p) || is_aqueous_phase(p)) || note[p] != PhaseNote::no_solvent) continue;
        out.text(phase_name_text(p)).text(" is deleted when the solvent is not present in the system").end_line();
    }
}

// The sign of the stored temperature selects the label: negative means Neel, with the magnitude as
// the temperature. Zero with a nonzero moment prints as a Curie temperature.
void write_phase_magnetic_data(int p, int unit)
{
    if (p > kMaxMixturePhases) return;
    const double tc = reported_results.phase_curie_temperature[p];
    const double moment = reported_results.phase_magnetic_moment[p];
    if (tc == 0.0 && moment == 0.0) return;
    ListingLine& line = text_line_buffer.line;
    const char letter = unit_settings.temperature_letter[1];
    // The work line is shared and put_text overwrites only its own columns, so old text must go
    // first.
    line.blank();
    double t = 0.0;
    int column = 0;
    if (tc >= 0.0) {
        put_text(1, "    Curie temperature = ");
        line[25] = letter;
        // Column 24 is the label's last blank, directly before the unit letter.
        column = 24;
        t = tc;
        if (unit_settings.temperature_unit == 1) t = tc - 273.15;
        if (unit_settings.temperature_unit == 2) t = tc * 1.8 - 459.67;
    } else {
        put_text(1, "    Neel temperature = ");
        line[24] = letter;
        column = 23;
        // For tc = -311.5 this gives 311.5 K, 38.35 in unit 1 or 101.03 in unit 2.
        t = -tc;
        if (unit_settings.temperature_unit == 1) t = -273.15 - tc;
        if (unit_settings.temperature_unit == 2) t = -1.8 * tc - 459.67;
    }
    format_real_field_short(column, t);
    // Must be written before the same buffer is blanked for the moment.
    TableWriter(unit).text_line_buffer_line();
    line.blank();
    put_text(1, "    Average magnetic moment/atom =");
    format_real_field(RealInsert::write_line, 35, moment, unit);
}

}  // namespace qv
