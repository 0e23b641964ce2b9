// What a solution model is evaluated at, and the caller's arrays it reads and writes.
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// The models read nothing of the calculation's records: the caller names T, P, RT and the
// per-slot arrays here, the phase by its number (its parameters come from the loaded data), and
// the models keep their scratch in their own records (ExcessModelWork, SolutionModelState).
// The arrays belong to the caller; a model changes them only as its entry point documents.
struct ModelInputs {
    double temperature = 0.0;  // K
    double pressure = 0.0;     // bar
    double rt = 0.0;           // R T, J/mol
    // Mole fractions in their phase; sublattice models re-project them onto the site fractions.
    OneBased<double, kMaxSlots>& fraction;
    OneBased<double, kMaxSlots>& potential;           // mu/RT, the models' result
    OneBased<double, kMaxSlots>& standard_potential;  // G/RT; the model forms rescale it
    OneBased<double, kMaxSlots>& amount;              // mol; the final evaluation sets sublattice ones
    OneBased<double, kMaxPhases>& phase_amount;       // mol
    OneBased<double, kMaxMixturePhases>& magnetic_moment;    // left by the magnetic term
    OneBased<double, kMaxMixturePhases>& curie_temperature;  // K; negative: antiferromagnetic
    // The ionic liquid's site number Q enters its vacancy end members' entries of the caller's
    // component rows (rows 1..row_count, by row and slot) and their standard Gibbs energies:
    // row_site_number and gibbs_site_number hold the Q last applied to each (0 or 1: none).
    OneBased<double, kMaxMixturePhases>& row_site_number;
    OneBased<double, kMaxMixturePhases>& gibbs_site_number;
    OneBased2<double, kMaxComponents, kMaxSlots>& row_stoichiometry;
    int row_count = 0;
};

}  // namespace qv
