// Codes, modes and marker values named once, for every layer.
#pragma once

namespace qv {

// Marker of no bound, no value computed or an undetermined potential, and its logarithm as
// the results carry it (the logarithm is this literal, not the nearest double to ln 1e75).
inline constexpr double kHuge = 1e75;
inline constexpr double kLnHuge = 172.693881974553;

}  // namespace qv
