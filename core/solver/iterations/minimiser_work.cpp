// Reset of the work record of the minimiser driver.
#include "solver/iterations/minimiser_work.hpp"

namespace qv {

void reset_minimiser_work() { minimiser_work = MinimiserWork{}; }

}  // namespace qv
