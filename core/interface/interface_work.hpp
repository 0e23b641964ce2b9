// The TQ routines' own work: the scratch in which a query of one constituent or a stream's
// evaluation computes apart from the last results, and what a stream's inner equilibrium sets aside.
#pragma once

#include <cstdint>

#include "data/data_model.hpp"
#include "models/composition_range_terms.hpp"
#include "models/excess_model_work.hpp"
#include "models/solution_model_state.hpp"
#include "platform/capacities.hpp"
#include "platform/one_based.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_positions.hpp"
#include "properties/property_work.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/shared/equilibrium_results.hpp"

namespace qv {

// The records TQGDPC and a stream's evaluation compute in: per-slot arrays, an evaluation point,
// partial properties and the models' work, all apart from the last calculation's.
struct PropertyScratch {
    EquilibriumResults results;
    EvaluationState evaluation_state;
    PartialProperties partials;
    SpeciesPropertyWork property_work;
    ExcessModelWork excess_work;
    SolutionModelState model_state;
    CompositionRangeMarkers range_markers;
};

// The settings an inner equilibrium of a quadruplet phase in a stream changes and gives back,
// and the copy order as it found it.
struct InnerBackup {
    ConditionList conditions;
    OneBased<std::int32_t, kMaxSlots> shown_slot;
    Target target;
    TargetVariable target_variable = TargetVariable::none;
    std::int32_t target_index = 0;
    double target_value = 0.0;
    double target_parameter = 0.0;
    double volume = 0.0;
    // The totals before the first inner equilibrium, which a query of one stream gives back.
    OneBased<double, kPropertyCount> equilibrium_totals;
    OneBased<double, kPropertyCount> reported_totals;
};

// Nothing in it has meaning between two calls of the TQ routines.
struct InterfaceWork {
    PropertyScratch property_scratch;
    InnerBackup inner_backup;
    ConditionList kept_conditions;  // the conditions as the stream evaluation found them
};

extern PropertyScratch& property_scratch;
extern InnerBackup& inner_backup;
extern ConditionList& kept_conditions;

}  // namespace qv
