// What a caller reads of the last state: the minimiser's amounts, fractions and activities as
// the result step reports them (sites, pairs and quadruplets converted to the listed
// constituents, magnetic terms left out of the activities).
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Indexed as EquilibriumResults: per slot, per phase. The result step takes them from the
// minimiser's final state and converts them here, so that reporting never writes that state;
// the getters, listings, tables and the target functions read them, the minimiser never does.
struct ReportedResults {
    OneBased<double, kMaxSlots> mole_fraction;   // in its phase
    OneBased<double, kMaxSlots> species_amount;  // mol
    OneBased<double, kMaxSlots> ln_activity;
    OneBased<double, kMaxSlots> activity;
    OneBased<double, kMaxPhases> phase_amount;  // mol, per mixture phase
    OneBased<double, kMaxMixturePhases> phase_activity;
    OneBased<double, kMaxMixturePhases> phase_magnetic_moment;
    OneBased<double, kMaxMixturePhases> phase_curie_temperature;  // K; negative: antiferromagnetic
    // The constituents' classes as listed: a site phase's listed constituents take those of its
    // end members.
    OneBased<ConstituentCode, kMaxSlots> constituent_code;
    // Derived by the result step alone.
    OneBased2<double, kMaxGroups, kMaxComponents> phase_component_fraction;  // (phase, component)
    double system_density = 0.0;                    // kg/dm3 = g/cm3; 1e75 without a volume
    OneBased<double, kMaxMixturePhases> phase_eh;   // V; 1e75 not computed
    OneBased<double, kMaxMixturePhases> phase_ph;   // 1e75 not computed
    OneBased<double, kMaxPhases> phase_density;     // g/cm3; 1e75 absent or no volume
    OneBased<double, kMaxPhases> phase_expansivity;  // 1/K
    OneBased<double, kMaxPhases> phase_bulk_modulus;  // bar
    OneBased<double, kMaxPhases> phase_cv;           // J/(mol K)
    OneBased<double, kMaxPhases> phase_gruneisen;
    // Quasichemical phases: each counted constituent's fraction among those of its phase as the
    // minimiser left them (pairs, quadruplets), the pair fractions that DEVURI reports.
    OneBased<double, kMaxSlots> pair_fraction;
    // Whether a result step formed these from the minimiser's state as it now stands; a solve
    // clears it, and a calculation that ends without a result step reports that state as it is.
    bool from_result_step = false;
};

extern ReportedResults& reported_results;

}  // namespace qv
