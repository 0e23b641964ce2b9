// What a caller reads of the last state: the minimiser's amounts, fractions and activities as
// the result step reports them (sites, pairs and quadruplets converted to the listed
// constituents, magnetic terms left out of the activities).
#pragma once

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Indexed as EquilibriumResults: per slot, per phase. The getters, listings and tables read
// these; the minimiser never does.
struct ReportedResults {
    OneBased<double, kMaxSlots> mole_fraction;   // in its phase
    OneBased<double, kMaxSlots> species_amount;  // mol
    OneBased<double, kMaxSlots> ln_activity;
    OneBased<double, kMaxSlots> activity;
    OneBased<double, kMaxPhases> phase_amount;  // mol, per mixture phase
    OneBased<double, kMaxMixturePhases> phase_activity;
};

extern ReportedResults& reported_results;

}  // namespace qv
