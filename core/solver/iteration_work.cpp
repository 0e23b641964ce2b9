// Storage of the minimisation iterations' work record.
#include "solver/iteration_work.hpp"

namespace qv {

IterationWork iteration_work;

void reset_iteration_work() { iteration_work = IterationWork{}; }

}  // namespace qv
