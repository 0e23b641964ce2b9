// Standard-state values, or standard state plus the phase's solution terms at its current
// composition, for the listed phases; everything the phase evaluation touches is put back.
#include "properties/constituent_gibbs_energies.hpp"

#include <algorithm>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "data/phase_status.hpp"
#include "models/model_records.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_work.hpp"
#include "properties/standard_gibbs_energies.hpp"

namespace qv {

namespace {

// What a phase evaluation may change and the caller expects back.
struct SavedComposition {
    OneBased<double, kMaxPhases> phase_amount;
    OneBased<double, kMaxSlots> mole_fraction;
    OneBased<double, kMaxSlots> species_amount;
    OneBased<double, kMaxMixturePhases> curie_temperature;
    OneBased<double, kMaxMixturePhases> magnetic_moment;
};

void save(const ModelInputs& in, SavedComposition& s)
{
    s.phase_amount = in.phase_amount;
    s.mole_fraction = in.fraction;
    s.species_amount = in.amount;
    s.curie_temperature = in.curie_temperature;
    s.magnetic_moment = in.magnetic_moment;
}

void restore(const ModelRecords& rec, const ModelInputs& in, const SavedComposition& s)
{
    in.phase_amount = s.phase_amount;
    in.fraction = s.mole_fraction;
    // Site fractions follow the restored mole fractions; the update may project the mole
    // fractions, so they are put back once more.
    for (int p = 1; p <= rec.system_counts.mixture_phase_count; ++p) {
        if (rec.phase_attributes.sublattice_phase[p]) update_site_fractions(rec, in.fraction, p);
    }
    in.fraction = s.mole_fraction;
    in.curie_temperature = s.curie_temperature;
    in.magnetic_moment = s.magnetic_moment;
    in.amount = s.species_amount;
}

// A " QUAS " phase at a caller's composition of its end members holds their pairs at the pairs'
// own equilibrium, which the model finds below the iteration mode, from the standard energies per
// end member that excess mode e prepares. From the iteration mode on the model reads the
// constituents as the minimiser holds them, the pairs themselves.
EvalMode phase_solution_mode(const ModelRecords& rec, int phase, EvalMode e, CompositionMode composition)
{
    if (composition == CompositionMode::given && model_kind(rec.phase_table, phase).is_plain(ModelFamily::quas)) return e;
    return listed_solution_mode(e);
}

}  // namespace

EvalMode listed_excess_mode(PropertyList list, CompositionMode composition)
{
    if (composition == CompositionMode::standard_state) return EvalMode::none;
    return composition == CompositionMode::relaxed && lists_assemblage(list) ? EvalMode::iteration : EvalMode::no_magnetic;
}

bool evaluate_listed_standard_energies(const ModelRecords& rec, ModelInputs& in, EvalMode e, ModelStatus* status)
{
    *status = ModelStatus::ok;
    const SpeciesPropertyWork& w = rec.species_property_work;
    if (w.entry_count < 1) return false;

    for (int k = 1; k <= w.entry_count; ++k) {
        *status = compute_standard_gibbs_energies(rec, in, e, w.entry_first_constituent[k], w.entry_last_constituent[k]);
        if (*status != ModelStatus::ok) return false;
        const int phase = w.entry_phase[k];
        if (phase <= rec.system_counts.mixture_phase_count && model_kind(rec.phase_table, phase).is(ModelFamily::subo)) {
            const int partner = rec.phase_copy_table.order_partner[phase];
            if (partner >= 1 && partner <= rec.system_counts.mixture_phase_count) {
                *status = compute_standard_gibbs_energies(rec, in, e, rec.phase_table.first_constituent[partner],
                                                          rec.phase_table.last_constituent[partner]);
                if (*status != ModelStatus::ok) return false;
            }
        }
    }

    const int first = w.entry_first_constituent[1];
    const int last = w.entry_last_constituent[1];
    const int phase = w.entry_phase[1];
    if (e == kExcessNone || phase > rec.system_counts.mixture_phase_count) {
        for (int j = first; j <= last; ++j) in.potential[j] = in.standard_potential[j];
        return false;
    }
    if (e == kEvalIteration && rec.phase_status.phase_state[phase] <= kPhaseExcluded) {
        for (int j = first; j <= last; ++j) in.potential[j] = 0.0;
        return false;
    }
    return true;
}

ModelStatus compute_constituent_gibbs_energies(const ModelRecords& rec, ModelInputs& in, PropertyList list,
                                               CompositionMode composition)
{
    const EvalMode e = listed_excess_mode(list, composition);
    ModelStatus status = ModelStatus::ok;
    if (!evaluate_listed_standard_energies(rec, in, e, &status)) return status;

    // Short of the assemblage the list holds the one phase of the first entry.
    SavedComposition saved;
    save(in, saved);
    const int phase = rec.species_property_work.entry_phase[1];
    status = compute_solution_gibbs_energy(rec, in, phase, phase_solution_mode(rec, phase, e, composition));
    restore(rec, in, saved);
    return status;
}

}  // namespace qv
