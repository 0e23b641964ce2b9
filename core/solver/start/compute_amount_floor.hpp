// The smallest amount the minimisation iterations keep for a constituent of an active phase.
#pragma once

namespace qv {

// a: the smallest amount the caller accepts as a base (1e-61 or a kept amount); mol.
[[nodiscard]] double compute_amount_floor(double a);

}  // namespace qv
