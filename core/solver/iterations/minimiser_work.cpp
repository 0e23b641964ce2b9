// The process-wide work record of the minimiser driver.
#include "solver/iterations/minimiser_work.hpp"

namespace qv {

MinimiserWork minimiser_work;

void reset_minimiser_work() { minimiser_work = MinimiserWork{}; }

}  // namespace qv
