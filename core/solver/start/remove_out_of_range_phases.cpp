// Removal of phases outside their range of validity, with the note the result table gives on it.
#include "solver/start/remove_out_of_range_phases.hpp"

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "data/phase_status.hpp"
#include "models/excess_parameter_values.hpp"
#include "properties/water_properties.hpp"
#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/start/composition_ranges.hpp"

namespace qv {
namespace {

// Excludes the constituents from the first one at or after `from` whose code is not 1 up to the
// phase's last derived constituent; false when all of them are excluded already.
bool exclude_from(int p, int from)
{
    auto& code = phase_status.constituent_code;
    const int last = phase_table.last_constituent[p];
    int j = from;
    while (j <= last && code[j] == ConstituentCode::excluded) ++j;
    if (j > last) return false;
    for (; j <= last; ++j) code[j] = ConstituentCode::excluded;
    return true;
}

bool beyond_aqueous_range()
{
    const auto& control = calculation_control;
    return control.pressure > kAqueousPressureLimit || control.temperature > kAqueousTemperatureLimit;
}

// Whether the system has a phase on the water model and that model gives no liquid water at
// the state: such a phase's energies would be those of a state that does not exist (a density
// that does not converge, or one on the vapour side).
bool water_model_without_liquid()
{
    bool any = false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) any = any || uses_water_model(p);
    if (!any) return false;
    const auto& control = calculation_control;
    const double t = control.temperature;
    return !solvent_is_liquid(default_model_records(),
                              solve_solvent_density(default_model_records(), t, control.pressure, control.rt, t, false));
}

// A phase whose Debye-Hueckel slope follows T and P and which is not on the water model, whose
// own liquid range is the stricter one.
bool slope_only(int p)
{
    return has_debye_hueckel_slope(p) && !uses_water_model(p);
}

// Whether such a phase meets a state where the liquid volume inside its slope has no liquid: the
// salt water's G there fell 0.03 to 3e4 RT/mol below the plane of the state the minimiser
// returned, as its solvent went to a thousandth of its amount.
bool slope_without_liquid()
{
    bool any = false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) any = any || slope_only(p);
    if (!any) return false;
    const auto& control = calculation_control;
    return !dielectric_slope_has_liquid(control.pressure, control.temperature);
}

bool without_liquid_water()
{
    return water_model_without_liquid() || slope_without_liquid();
}

// The phases that state leaves without liquid water.
bool leaves_without_liquid(int p)
{
    if (uses_water_model(p)) return water_model_without_liquid();
    return slope_only(p) && slope_without_liquid();
}

// Whether the solvent j holds a component the incoming amounts leave at 0. A calculation beside a
// face raises such a component a little for its potential, which would give an aqueous solvent a
// trace and its solutes molalities without bound; the phase has no solvent in the system all the
// same. (A dilute solution's solvent is a mole fraction, and its limit at 0 stays finite.)
bool solvent_absent_from_totals(int j)
{
    if (!assemblage_state.face_offset_set) return false;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    return holds_component_at_zero(j, total);
}

// Whether the incoming amounts leave the solvent j of an aqueous phase no room: OH- alone, say,
// in water and its ions. Every state then holds the solvent as the minimiser's trace only, its
// solutes at molalities without bound, and such a phase has no state of its own to offer. Given
// potentials open rows that the amounts alone do not describe.
bool solvent_without_room(int j)
{
    if (calculation_control.potential_condition_count != 0) return false;
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    return amounts_leave_no_room_for(j, total);
}

}  // namespace

void remove_out_of_range_phases()
{
    auto& note = equilibrium_results.phase_note;
    const bool beyond = beyond_aqueous_range();
    assemblage_state.beyond_aqueous_range = beyond;
    if (beyond) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            if (is_aqueous_phase(p) && exclude_from(p, phase_table.first_constituent[p])) note[p] = PhaseNote::out_of_range;
        }
    }
    const bool dry = !beyond && without_liquid_water();
    assemblage_state.without_liquid_water = dry;
    if (dry) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            if (p >= 2 && leaves_without_liquid(p) && exclude_from(p, phase_table.first_constituent[p])) {
                note[p] = PhaseNote::no_liquid_water;
            }
        }
    }
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        const bool wagner = model_kind(p).is(ModelFamily::wagn);
        if (!(wagner || is_aqueous_phase(p)) || note[p] == PhaseNote::out_of_range) continue;
        const int f = phase_table.first_constituent[p];
        if (f > phase_table.last_constituent[p]) continue;
        if (!wagner && solvent_without_room(f)) {
            if (exclude_from(p, f)) note[p] = PhaseNote::no_solvent;
            continue;
        }
        if (!wagner && solvent_absent_from_totals(f)) {
            if (exclude_from(p, f)) note[p] = PhaseNote::no_solvent;
            continue;
        }
        if (!is_excluded(phase_status.constituent_code[f])) continue;
        if (exclude_from(p, f + 1)) note[p] = PhaseNote::no_solvent;
    }
}

bool aqueous_range_changed()
{
    const bool beyond = beyond_aqueous_range();
    // The water model's liquid range is judged afresh whenever the state differs.
    if (!beyond && (assemblage_state.without_liquid_water || without_liquid_water())) return true;
    if (beyond == assemblage_state.beyond_aqueous_range) return false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!is_aqueous_phase(p)) continue;
        // Back in range, a phase the rule kept out may take part again; beyond it, one that
        // takes part must be kept out.
        if (!beyond) return true;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            if (!is_excluded(phase_status.constituent_code[j])) return true;
        }
    }
    return false;
}

}  // namespace qv
