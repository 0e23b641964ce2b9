// Results of the last equilibrium calculation, kept for the interface and the next calculation.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Marker values shared by the minimiser, the result step and the interface.
inline constexpr double kSmallestKept = 1e-75;             // smallest amount or activity kept

// Why a mixture phase was removed before the calculation; the result table notes it.
enum class PhaseNote : std::int32_t {
    none,
    out_of_range,     // aqueous, above the pressure or temperature limit
    no_solvent,       // aqueous or " WAGN", its solvent takes no part
    no_liquid_water,  // on the water model, which has no liquid at the state
};

// Per species values are indexed by slot, per phase values by internal phase number, per
// group values by mixture phase with the condensed group after them. Storage order of the
// fields follows the order the interface documents.
struct EquilibriumResults {
    // Magnetic results per mixture phase, left by the magnetic contribution.
    OneBased<double, kMaxMixturePhases> phase_magnetic_moment;
    OneBased<double, kMaxMixturePhases> phase_curie_temperature;  // K; negative: antiferromagnetic
    OneBased<PhaseNote, kMaxMixturePhases> phase_note;
    // ln activity of each constituent, formed when the minimiser ends; the result step forms the
    // reported activities from it.
    OneBased<double, kMaxSlots> ln_activity;
    OneBased<double, kMaxMixturePhases> phase_driving_force;
    OneBased<double, kMaxSlots> trial_amount;
    OneBased<double, kMaxSlots> remembered_fraction;  // restart fractions of the minimiser
    // mu/RT of each system component from the minimiser's converged row potentials: the plane
    // its phase checks were made against. Only where `minimiser_potential_set` (a plain
    // calculation, rows with values rather than markers).
    OneBased<double, kMaxComponents> minimiser_potential;
    OneBased<bool, kMaxComponents> minimiser_potential_set;
    OneBased<double, kMaxSlots> remembered_amount;
    OneBased<std::int32_t, kMaxSlots> order_index;  // positions ordered by build_order_index
    // Mixture constituent: the minimiser's working class (working_class); pure condensed species:
    // the phase that stands for it (build_order_index).
    OneBased<std::int32_t, kMaxSlots> constituent_class;
    OneBased<double, kMaxMixturePhases> phase_activity;
    OneBased<double, kMaxSlots> standard_potential;  // G/RT at the current T and P
    OneBased<double, kMaxSlots> species_potential;   // mu/RT
    OneBased<double, kMaxSlots> order_key;           // the sort keys of build_order_index
    OneBased<double, kMaxSlots> mole_fraction;          // in its phase
    OneBased<double, kMaxSlots> species_amount;         // mol
    OneBased<double, kMaxPhases> phase_amount;          // mol, per mixture phase
    // Display values of the result table, in the current user units.
    OneBased<double, kMaxSlots> displayed_amount;
    OneBased<double, kMaxSlots> displayed_fraction;
    OneBased<double, kMaxGroups> displayed_phase_amount;
};

extern EquilibriumResults& equilibrium_results;

// Puts the records back as a read of the loaded system leaves them, for a calculation that reads
// nothing of the one before.
void reset_equilibrium_results();

// The composition the models read of a state, for an evaluation in a copy of it.
inline void copy_composition(const EquilibriumResults& from, EquilibriumResults& to)
{
    to.mole_fraction = from.mole_fraction;
    to.species_amount = from.species_amount;
    to.phase_amount = from.phase_amount;
    to.phase_magnetic_moment = from.phase_magnetic_moment;
    to.phase_curie_temperature = from.phase_curie_temperature;
}

}  // namespace qv
