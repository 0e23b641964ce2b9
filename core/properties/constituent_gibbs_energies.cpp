// Standard-state values, or standard state plus the phase's solution terms at its current
// composition, for the listed phases; everything the phase evaluation touches is put back.
#include "properties/constituent_gibbs_energies.hpp"

#include <algorithm>
#include <cstdlib>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/relax_listed_phases.hpp"
#include "properties/property_work.hpp"
#include "properties/standard_gibbs_energies.hpp"
#include "solver/assemblage/assemblage_state.hpp"
#include "solver/results/equilibrium_results.hpp"

namespace qv {

namespace {

// What a phase evaluation may change and the caller expects back.
struct SavedComposition {
    OneBased<double, kMaxPhases> phase_amount;
    OneBased<double, kMaxSlots> mole_fraction;
    OneBased<double, kMaxSlots> species_amount;
    OneBased<double, kMaxSlots> activity;
    OneBased<double, kMaxMixturePhases> curie_temperature;
    OneBased<double, kMaxMixturePhases> magnetic_moment;
};

void save(SavedComposition& s)
{
    const EquilibriumResults& r = equilibrium_results;
    s.phase_amount = r.phase_amount;
    s.mole_fraction = r.mole_fraction;
    s.species_amount = r.species_amount;
    s.activity = r.activity;
    s.curie_temperature = r.phase_curie_temperature;
    s.magnetic_moment = r.phase_magnetic_moment;
}

void restore(const SavedComposition& s)
{
    EquilibriumResults& r = equilibrium_results;
    r.phase_amount = s.phase_amount;
    r.mole_fraction = s.mole_fraction;
    // Site fractions follow the restored mole fractions; the update may project the mole
    // fractions, so they are put back once more.
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (is_set(phase_attributes.sublattice_phase[p])) update_site_fractions(r.mole_fraction, p);
    }
    r.mole_fraction = s.mole_fraction;
    r.phase_curie_temperature = s.curie_temperature;
    r.phase_magnetic_moment = s.magnetic_moment;
    r.species_amount = s.species_amount;
    r.activity = s.activity;
}

// The minimiser's assemblage and rows, which the relaxation borrows.
struct SavedAssemblage {
    decltype(AssemblageState::row_stoichiometry) row_stoichiometry;
    decltype(AssemblageState::phase_list) phase_list;
    decltype(AssemblageState::pure_list) pure_list;
    std::int32_t active_count = 0;
    std::int32_t pure_count = 0;
    std::int32_t pure_unknown_base = 0;
};

// Mode of the solution model for a phase at a composition: all of its terms, the magnetic one
// included, which the model adds from mode 3 on; excess mode 2 alone would leave it out.
int solution_mode(int e) { return e == 2 ? kEvalIteration : e; }

// Composition mode 3: the listed phases are brought to internal equilibrium at fixed amounts of
// the system components first; only the constituent Gibbs energies remain of it.
ModelStatus relaxed_gibbs_energies(const ModelInputs& in, int list_mode, int e, int phase)
{
    AssemblageState& a = assemblage_state;
    for (int q = 1; q <= a.active_count; ++q) {
        if (!solution_model_built(a.phase_list[q])) return ModelStatus::model_not_built;
    }
    if (list_mode < 3 && !solution_model_built(phase)) return ModelStatus::model_not_built;
    SavedAssemblage assemblage;
    assemblage.row_stoichiometry = a.row_stoichiometry;
    assemblage.phase_list = a.phase_list;
    assemblage.pure_list = a.pure_list;
    assemblage.active_count = a.active_count;
    assemblage.pure_count = a.pure_count;
    assemblage.pure_unknown_base = a.pure_unknown_base;
    if (list_mode < 3) {
        a.phase_list[1] = phase;
        a.active_count = 1;
        a.pure_count = 0;
    }
    SavedComposition saved;
    save(saved);
    const int mode = solution_mode(e);
    const RelaxationEnd end = relax_listed_phases(list_mode, mode, species_property_work.relaxation_tolerance);
    if (end != RelaxationEnd::converged && end != RelaxationEnd::update_limit && end != RelaxationEnd::empty_after_updates) {
        for (int q = 1; q <= a.active_count; ++q) (void)compute_solution_gibbs_energy(in, a.phase_list[q], mode);
    }
    restore(saved);
    a.row_stoichiometry = assemblage.row_stoichiometry;
    a.phase_list = assemblage.phase_list;
    a.pure_list = assemblage.pure_list;
    a.active_count = assemblage.active_count;
    a.pure_count = assemblage.pure_count;
    a.pure_unknown_base = assemblage.pure_unknown_base;
    return ModelStatus::ok;
}

void copy_standard_values(const ModelInputs& in, int first, int last)
{
    for (int j = first; j <= last; ++j) in.potential[j] = in.standard_potential[j];
}

}  // namespace

ModelStatus compute_constituent_gibbs_energies(ModelInputs& in, int list_mode, int composition_mode)
{
    const int m = std::abs(composition_mode);
    const int e = (list_mode == 3) ? m : std::min(m, 2);
    const SpeciesPropertyWork& w = species_property_work;
    if (w.entry_count < 1) return ModelStatus::ok;

    for (int k = 1; k <= w.entry_count; ++k) {
        const ModelStatus status = compute_standard_gibbs_energies(in, e, w.entry_first_constituent[k], w.entry_last_constituent[k]);
        if (status != ModelStatus::ok) return status;
        const int phase = w.entry_phase[k];
        if (phase <= system_counts.mixture_phase_count && model_kind(phase).is(ModelFamily::subo)) {
            const int partner = phase_copy_table.order_partner[phase];
            if (partner >= 1 && partner <= system_counts.mixture_phase_count) {
                const ModelStatus partner_status =
                    compute_standard_gibbs_energies(in, e, phase_table.first_constituent[partner], phase_table.last_constituent[partner]);
                if (partner_status != ModelStatus::ok) return partner_status;
            }
        }
    }

    const int first = w.entry_first_constituent[1];
    const int last = w.entry_last_constituent[1];
    const int phase = w.entry_phase[1];
    if (e == 0 || phase > system_counts.mixture_phase_count) {
        copy_standard_values(in, first, last);
        return ModelStatus::ok;
    }
    if ((e == 1 || e == 3) && phase_table.phase_state[phase] <= kPhaseExcluded) {
        for (int j = first; j <= last; ++j) in.potential[j] = 0.0;
        return ModelStatus::ok;
    }

    if (m != 3) {
        // Below the assemblage mode the list holds the one phase of the first entry.
        SavedComposition saved;
        save(saved);
        const ModelStatus status = compute_solution_gibbs_energy(in, phase, solution_mode(e));
        restore(saved);
        return status;
    }
    return relaxed_gibbs_energies(in, list_mode, e, phase);
}

}  // namespace qv
