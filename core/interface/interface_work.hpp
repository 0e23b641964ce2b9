// The TQ routines' own work: what a query of one constituent or of a stream overwrites of the
// last results, kept aside while it runs and given back before it returns.
#pragma once

#include <cstdint>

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
#include "solver/shared/reported_results.hpp"

namespace qv {

// What TQGDPC's evaluation of one constituent overwrites: its partial properties and potentials
// are also those of the last result.
struct QueryWork {
    EquilibriumResults results;
    PartialProperties partials;
    SpeciesPropertyWork property_work;
    ExcessModelWork excess_work;
};

// What evaluating a stream overwrites of the last calculation's results.
struct EvaluationBackup {
    EquilibriumResults results;
    ReportedResults reported;
    PartialProperties partials;
    SpeciesPropertyWork property_work;
    ExcessModelWork excess_work;
    SolutionModelState model_state;
    CompositionRangeMarkers range_markers;
    OneBased<double, kPropertyCount> equilibrium_totals;
    OneBased<double, kPropertyCount> reported_totals;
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
};

// Nothing in it has meaning between two calls of the TQ routines.
struct InterfaceWork {
    QueryWork query_work;
    EvaluationBackup evaluation_backup;
    InnerBackup inner_backup;
    ConditionList kept_conditions;  // the conditions as the stream evaluation found them
};

extern QueryWork& query_work;
extern EvaluationBackup& evaluation_backup;
extern InnerBackup& inner_backup;
extern ConditionList& kept_conditions;

}  // namespace qv
