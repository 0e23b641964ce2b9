// Reset of the system totals.
#include "solver/iterations/system_totals.hpp"

namespace qv {

void reset_system_totals() { system_totals = SystemTotals{}; }

}  // namespace qv
