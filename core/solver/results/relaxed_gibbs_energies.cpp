// The relaxed constituent Gibbs energies: the minimiser's assemblage and the equilibrium results
// are borrowed by the relaxation and put back.
#include "solver/results/relaxed_gibbs_energies.hpp"

#include <cstdint>

#include "data/data_model.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/constituent_gibbs_energies.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_work.hpp"
#include "solver/assemblage/assemblage_state.hpp"
#include "solver/results/equilibrium_results.hpp"
#include "solver/results/relax_listed_phases.hpp"

namespace qv {

namespace {

// What the relaxation changes of the results and the caller expects back.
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

}  // namespace

ModelStatus compute_relaxed_gibbs_energies(ModelInputs& in, int list_mode, int composition_mode)
{
    const int e = listed_excess_mode(list_mode, composition_mode);
    ModelStatus status = ModelStatus::ok;
    if (!evaluate_listed_standard_energies(in, e, &status)) return status;
    const int phase = species_property_work.entry_phase[1];

    AssemblageState& a = assemblage_state;
    for (int q = 1; q <= a.active_count; ++q) {
        if (!solution_model_built(a.phase_list[q])) return ModelStatus::model_not_built;
    }
    if (list_mode < kAssemblage && !solution_model_built(phase)) return ModelStatus::model_not_built;
    SavedAssemblage assemblage;
    assemblage.row_stoichiometry = a.row_stoichiometry;
    assemblage.phase_list = a.phase_list;
    assemblage.pure_list = a.pure_list;
    assemblage.active_count = a.active_count;
    assemblage.pure_count = a.pure_count;
    assemblage.pure_unknown_base = a.pure_unknown_base;
    if (list_mode < kAssemblage) {
        a.phase_list[1] = phase;
        a.active_count = 1;
        a.pure_count = 0;
    }
    SavedComposition saved;
    save(saved);
    const int mode = listed_solution_mode(e);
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

}  // namespace qv
