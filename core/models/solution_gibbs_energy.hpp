// Gibbs energy and chemical potentials of one mixture phase, and its site fractions.
#pragma once

#include <cstdint>

#include "models/model_inputs.hpp"
#include "models/model_status.hpp"
#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct ModelRecords;

// Calls of compute_solution_gibbs_energy since load; the solver bounds its share per minimisation.
extern std::uint64_t& solution_evaluations;

// Leaves G_j/RT of every constituent of the phase, at the fractions, T and P of `in` and from its
// standard potentials, in in.potential, in one of the kEval... modes (a final evaluation also sets
// in.amount of sublattice phases from the phase amount). A phase whose model family is missing
// is refused and its fractions are left as they were.
[[nodiscard]] ModelStatus compute_solution_gibbs_energy(const ModelRecords& rec, const ModelInputs& in, int phase, EvalMode mode);

// Whether the phase can be evaluated by compute_solution_gibbs_energy in this build.
[[nodiscard]] bool solution_model_built(const ModelRecords& rec, int phase);

// Refreshes the site and equivalent fractions of a sublattice phase from its mole fractions,
// re-projecting the mole fractions of ordinary sublattice phases onto the site fractions.
void update_site_fractions(const ModelRecords& rec, OneBased<double, kMaxSlots>& mole_fractions, int phase);

// In one of the kSiteFractions... modes; finishing may re-project the mole fractions.
void compute_site_fractions(const ModelRecords& rec, OneBased<double, kMaxSlots>& mole_fractions, int phase,
                            SiteFractionStep mode);

}  // namespace qv
