// Reset of the state of target searches and phase maps.
#include "solver/targets/target_search_state.hpp"

namespace qv {

void reset_target_search_state() { target_search_state = TargetSearchState{}; }

}  // namespace qv
