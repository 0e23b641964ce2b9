// Per-phase and per-constituent values that the reader prepares for the solver and the models.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

// Start value of the defect fractions of a " BDEF " phase, before its first evaluation.
inline constexpr double kBdefStartFraction = 0.01;

struct PhaseModelExtras {
    std::int32_t electron_constituent = 0;    // pure condensed carrier of an aqueous electron
    std::int32_t gas_electron_component = 0;  // component " e(" + gas phase name + ")"
    OneBased<std::int32_t, kMaxGroups> hydrogen_ion_constituent;
    OneBased<std::int32_t, kMaxGroups> quadruplet_value_count;
    std::int32_t hydrogen_gas_constituent = 0;
    OneBased<std::int32_t, kMaxGroups> group_setting;
    OneBased<bool, kMaxComponents> component_symbol_flag;
    OneBased2<double, kMaxConstituents, kMaxComponents + 1> partner_composition;
    OneBased<double, kMaxConstituents> quadruplet_extra_gibbs;
};

// The defect fractions each " BDEF " phase's model iterates from: set by a read, then left by
// each evaluation for the next. Beside them, the distance 1 - |d| of a phase held next to an end
// of its range (0 none), carried with its amounts by the solver's polish: the mole fraction x2
// resolves it to some 2e-16 only, far too coarse for potentials that go with its logarithm.
struct BdefStartFractions {
    OneBased2<double, kMaxGroups, 3> fraction;
    OneBased<double, kMaxGroups> edge_distance;
};

extern const PhaseModelExtras& phase_model_extras;
extern BdefStartFractions& bdef_start_fractions;

}  // namespace qv
