// Reset of the scratch record of the excess models.
#include "models/excess_model_work.hpp"

namespace qv {

void reset_excess_model_work() { excess_model_work = ExcessModelWork{}; }

}  // namespace qv
