// The process-wide state of target searches and phase maps.
#include "solver/targets/target_search_state.hpp"

namespace qv {

TargetSearchState target_search_state;

void reset_target_search_state() { target_search_state = TargetSearchState{}; }

}  // namespace qv
