// TQGTLC: the equilibrium site fraction of one sublattice constituent.
#include <cstdint>

#include "data/data_model.hpp"
#include "interface/frame.hpp"
#include "interface/name_lookup.hpp"
#include "models/solution_model_state.hpp"
#include "quorvin/tq.h"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"

namespace qv {
namespace {

// Delivers the equilibrium site fraction in two steps: the entry routine lets the call through
// only when its state check passes, then the index check turns the caller's indices into the
// internal phase p that selects the source. Phases with sublattices read the site-fraction table,
// other mixture phases the reported mole fractions.
void get_site_fraction(std::int32_t indexp, std::int32_t indexl, std::int32_t indexs, double* val, std::int32_t* info)
{
    std::int32_t p = 0;
    if (!check_sublattice_index(indexp, indexl, indexs, &p, info)) return;
    // Phase numbers above the mixture count are pure phases, which have a single constituent, so
    // the fraction is 1 without any look-up.
    if (p > system_counts.mixture_phase_count) {
        *val = 1.0;
        return;
    }
    // Site fractions are kept by slot, from the phase's first constituent on.
    const int j = indexs + phase_table.constituent_offset[p];
    *val = phase_attributes.sublattice_phase[p] ? solution_model_state.site_fraction(j, indexl)
                                                         : reported_results.mole_fraction[j];
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQGTLC(const int32_t* INDEXP, const int32_t* INDEXL, const int32_t* INDEXC, double* VAL,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGTLC", StateNeed::data_read, INFO)) return;
    get_site_fraction(*INDEXP, *INDEXL, *INDEXC, VAL, INFO);
}
