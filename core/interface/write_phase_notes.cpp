// Phase notes of the result table, and the removal of phases outside their range of validity.
#include "interface/write_phase_notes.hpp"

#include "data/data_model.hpp"
#include "interface/calculation_control.hpp"
#include "solver/equilibrium_results.hpp"

namespace qv {
namespace {

constexpr double kAqueousPressureLimit = 5000.0;    // bar
constexpr double kAqueousTemperatureLimit = 1273.15;  // K
constexpr int kRangeNote = 1;
constexpr int kSolventNote = 2;

bool is_aqueous(int p) { return phase_table.model_name[p][5] == 'Z'; }

// Excludes the constituents from the first one at or after `from` whose code is not 1 up to the
// phase's last derived constituent; false when all of them are excluded already.
bool exclude_from(int p, int from)
{
    auto& code = phase_table.constituent_code;
    const int last = phase_table.last_constituent[p];
    int j = from;
    while (j <= last && code[j] == 1) ++j;
    if (j > last) return false;
    for (; j <= last; ++j) code[j] = 1;
    return true;
}

void remove_out_of_range_phases()
{
    auto& note = equilibrium_results.phase_note_flag;
    const auto& control = calculation_control;
    if (control.pressure > kAqueousPressureLimit || control.temperature > kAqueousTemperatureLimit) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            if (is_aqueous(p) && exclude_from(p, phase_table.first_constituent[p])) note[p] = kRangeNote;
        }
    }
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        const bool wagner = phase_table.model_name[p].view().substr(0, 5) == " WAGN";
        if (!(wagner || is_aqueous(p)) || note[p] == kRangeNote) continue;
        const int f = phase_table.first_constituent[p];
        if (f > phase_table.last_constituent[p] || phase_table.constituent_code[f] >= 2) continue;
        if (exclude_from(p, f + 1)) note[p] = kSolventNote;
    }
}

}  // namespace

void write_phase_notes(int mode, int unit)
{
    static_cast<void>(unit);
    if (mode == 0) remove_out_of_range_phases();
}

}  // namespace qv
