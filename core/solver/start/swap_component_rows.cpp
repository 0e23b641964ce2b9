// Exchange of two component rows of the minimiser with everything that travels with them.
#include "solver/start/swap_component_rows.hpp"

#include <utility>

#include "data/data_model.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/minimiser_work.hpp"

namespace qv {

void swap_component_rows(int i, int j)
{
    if (i == j) return;
    auto& as = assemblage_state;
    auto& saved = minimiser_work.saved_row_stoichiometry;
    std::swap(as.row_value[i], as.row_value[j]);
    std::swap(as.row_saved_value[i], as.row_saved_value[j]);
    for (int s = 1; s <= system_counts.last_component_slot; ++s) {
        std::swap(as.row_stoichiometry(i, s), as.row_stoichiometry(j, s));
        std::swap(saved(i, s), saved(j, s));
    }
}

}  // namespace qv
