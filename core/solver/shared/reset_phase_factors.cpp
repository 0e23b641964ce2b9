// The ionic liquids' phase factors of a final state set back to 1.
#include "solver/shared/reset_phase_factors.hpp"

#include <algorithm>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "solver/shared/assemblage_state.hpp"

namespace qv {
namespace {

void reset_phase_factor(int p)
{
    AssemblageState& s = assemblage_state;
    const double factor = s.phase_factor[p];
    // Set before the early return, so every mixture phase ends at 1, even one whose rows need no
    // division.
    s.phase_factor[p] = 1.0;
    const int vacancy = sublattice_table.ionic_marker[p];
    // The negated test also stops a NaN factor, so the rows are never divided by zero, a negative
    // number or NaN.
    if (!(factor > 0.0) || factor == 1.0 || vacancy <= 0 || !model_kind(p).is_plain(ModelFamily::subi)) return;
    const int rows = std::min(s.row_count, kMaxComponents);
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_model_constituent[p]; ++j) {
        if (sublattice_table.constituent_sublattice_index(j, 2) != vacancy) continue;
        // With factor 2 an entry of 3 becomes 1.5; a repeated call finds factor 1 and leaves it
        // there.
        for (int r = 1; r <= rows; ++r) s.row_stoichiometry(r, j) /= factor;
    }
}

}  // namespace

void reset_phase_factors()
{
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) reset_phase_factor(p);
}

}  // namespace qv
