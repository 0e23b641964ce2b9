// Storage of the result step's work values.
#include "solver/results/result_work.hpp"

namespace qv {

ResultWork result_work;

void reset_result_work() { result_work = ResultWork{}; }

}  // namespace qv
