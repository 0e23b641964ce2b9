// Questions asked of the heat-capacity form that gibbs_data_to_cp_form leaves for one slot.
#pragma once

namespace qv {

// Cp (J/(mol K)) of relative range k of `slot` at its upper temperature:
// a + b T + c T2 + d / T2 + sum y_i T^(p_i - 1), with p_i - 1 taken as -1 for p_i = 99 or 0.
[[nodiscard]] double heat_capacity_at_range_end(int slot, int k);

// Whether the last range n > 1 of `slot` only continues the heat capacity that range n - 1
// reaches: b, c, d and every extra coefficient 0 and a within 0.001 |a| of that value.
[[nodiscard]] bool has_continuation_range(int slot);

}  // namespace qv
