// The classes the solver gives the phases and constituents of the loaded system.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Written by the minimiser for every calculation and kept until the next one, apart from the
// loaded system, which the solver only reads. A read starts every mixture phase kept out. The
// record sits at this level because the property step and the listings read it too.
struct PhaseStatus {
    OneBased<PhaseClass, kMaxGroups> phase_state;
    OneBased<ConstituentCode, kMaxSlots> constituent_code;
    OneBased<std::int32_t, kMaxPhases> species_of_phase;  // pure phase: its constituent; mixture: its only active one or 0
};

extern PhaseStatus& phase_status;

}  // namespace qv
