// Storage of the system totals.
#include "solver/iterations/system_totals.hpp"

namespace qv {

SystemTotals system_totals;

void reset_system_totals() { system_totals = SystemTotals{}; }

}  // namespace qv
