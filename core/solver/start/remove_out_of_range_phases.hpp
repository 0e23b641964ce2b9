// Removal of phases outside their range of validity, with the note the result table gives on it.
#pragma once

namespace qv {

inline constexpr double kAqueousPressureLimit = 5000.0;      // bar
inline constexpr double kAqueousTemperatureLimit = 1273.15;  // K

// Removes aqueous phases above kAqueousPressureLimit or kAqueousTemperatureLimit, those on the
// water model where it has no liquid water (at a low pressure above the saturation temperature,
// or where its density does not converge), aqueous and " WAGN" phases whose solvent takes no
// part, and aqueous phases whose solvent the incoming amounts leave no room, by giving their
// constituents code 1, and records why in EquilibriumResults::phase_note. The listings write the
// notes.
void remove_out_of_range_phases();

// Whether the range rule above now judges the aqueous phases otherwise than the last fresh
// classification did: beyond the limits with an aqueous constituent taking part, or back within
// them after the rule kept the aqueous phases out. A continuation keeps the last classification,
// so it must start afresh then.
bool aqueous_range_changed();

}  // namespace qv
