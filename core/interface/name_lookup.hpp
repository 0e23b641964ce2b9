// Names to indexes and the checks of the callers' one-based indexes.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

// With first >= 1 searches the constituent and component slots first..last and returns the
// position within that range; with first <= 0 searches the phases and returns the phase index
// as the caller sees it. An exact name wins; otherwise a unique abbreviation. Errors 301, 302
// and the not-found errors 303 (phases), 304 (constituents of a phase), 306 (slots from 1 into
// the components) and 305 (components). *result is 0 after every error but 301.
void lookup_name_index(std::int32_t* result, std::string_view name, std::int32_t first, std::int32_t last,
                       std::int32_t* info);

// The same over the constituents of sublattice s of internal phase p; not found is 311.
void lookup_sublattice_constituent(std::int32_t* result, std::string_view name, std::int32_t phase,
                                   std::int32_t sublattice, std::int32_t* info);

// Internal phase of a caller's phase index, or 0 after error 402.
[[nodiscard]] std::int32_t check_phase_index(std::int32_t indexp, std::int32_t* info);

// Phase and constituent slot of a caller's indexes: 402 for the phase, 403 for a constituent
// outside a mixture phase; a pure condensed phase uses its constituent whatever indexc is.
[[nodiscard]] bool check_phase_constituent_index(std::int32_t indexp, std::int32_t indexc, std::int32_t* phase,
                                                 std::int32_t* slot, std::int32_t* info);

// Phase of a caller's phase, sublattice and sublattice constituent indexes: 402, 406, 407.
[[nodiscard]] bool check_sublattice_index(std::int32_t indexp, std::int32_t indexl, std::int32_t indexs,
                                          std::int32_t* phase, std::int32_t* info);

// Slot of a caller's system component index, or 0 after error 401.
[[nodiscard]] std::int32_t check_component_index(std::int32_t indexc, std::int32_t* info);

}  // namespace qv
