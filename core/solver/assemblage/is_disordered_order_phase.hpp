// Whether an order/disorder phase is in its disordered form.
#pragma once

namespace qv {

// True when phase p has an order constituent and is disordered: for a " SUBO" phase of several
// sublattices no site fraction of two equally sized sublattices is exactly 0; otherwise the
// mole fraction of its order constituent is at least 0.99.
[[nodiscard]] bool is_disordered_order_phase(int p);

}  // namespace qv
