// Result retrieval behind TQGETR: every result quantity in the current user units.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Selects the quantity by `option` (keyword table 4) and the items by indexp/indexc as TQGETR
// documents, and writes one value or an array of values to val. Errors 201, 401-403, 517,
// 601-606, 608-610, 1007, 1022; a refusal leaves val unwritten.
void get_result(std::string_view option, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info);

// Chemical potential over RT of every system component (positions 1..n), solved from the
// equations the result state makes exact, in this order: the constituents present (a present
// pure phase; a constituent of a present mixture phase with an amount and a mole fraction above
// 0), then the constituents whose potential a condition fixes, then, for components still open,
// the absent phases whose activity is a value, not the 1e-75 floor (pure phases first). A
// component that none of these fixes, such as one without an amount, gets the absent marker.
// False when none is determined.
[[nodiscard]] bool compute_component_potentials(OneBased<double, kMaxComponents>& potential);

}  // namespace qv
