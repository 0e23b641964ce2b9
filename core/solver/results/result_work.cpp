// Reset of the result step's work values.
#include "solver/results/result_work.hpp"

namespace qv {

void reset_result_work() { result_work = ResultWork{}; }

}  // namespace qv
