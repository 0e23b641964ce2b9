// Whether an order/disorder phase is in its disordered form.
#include "solver/assemblage/is_disordered_order_phase.hpp"

#include "data/data_model.hpp"
#include "data/sublattice_tables.hpp"
#include "models/solution_model_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

// Reads the present composition of phase p and answers one question about it, changing nothing.
// The site fractions are taken from the shared model state as they stand, so they must be up to
// date for p beforehand.
bool is_disordered_order_phase(int p)
{
    using namespace qv::solver;
    const int order = order_constituent(p);
    if (order == 0) return false;
    const int ns = sublattice_count(p);
    if (model_kind(p).is(ModelFamily::subo) && ns > 1) {
        const auto& y = solution_model_state.site_fraction;
        for (int s = 1; s < ns; ++s) {
            for (int t = s + 1; t <= ns; ++t) {
                // Sublattices of different size are skipped; if no two match, no test is made and
                // the phase counts as disordered.
                if (sublattice_table.sublattice_constituent_count(p, s) !=
                    sublattice_table.sublattice_constituent_count(p, t))
                    continue;
                for (int k = first_constituent(p); k <= sublattice_bounds.sublattice_last_slot(p, s); ++k) {
                    // The test is for an exact zero, so even a minute trace still counts as
                    // present.
                    if (y(k, t) == 0.0 || y(k, s) == 0.0) return false;
                }
            }
        }
        return true;
    }
    return equilibrium_results.mole_fraction[order] >= 0.99;
}

}  // namespace qv
