// Data derived once from the thermochemical data after a read or a change of the data.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct DerivedCompositionData {
    // Composition of each slot in system components as its solution model counts it.
    OneBased2<double, kMaxSlots, kMaxComponents> model_composition;
    OneBased<double, kMaxSlots> inverse_composition_sum;  // 0 where the sum is not positive
    OneBased2<std::int32_t, kMaxMixturePhases, kMaxSublattices> equivalent_sublattices;
    OneBased<std::int32_t, kMaxMixturePhases> equivalent_sublattice_count;
};

struct PhaseEvaluationFlags {
    OneBased<std::int32_t, kMaxMixturePhases> vacancy_constituent;
    OneBased<bool, kMaxMixturePhases> multi_sublattice_flag;
    OneBased<bool, kMaxMixturePhases> single_mixed_sublattice_flag;
};

// The one yes/no answer that routines of the reader, the models and the solver leave for their
// caller (a comparison of two constituents' data, an order/disorder check, a step of the
// minimiser); apart from the loaded system, which they only read. A read resets it.
struct SharedAnswer {
    bool flag = false;
};

extern const DerivedCompositionData& derived_composition_data;
extern const PhaseEvaluationFlags& phase_evaluation_flags;
extern SharedAnswer& shared_answer;

// What changed before update_derived_phase_data.
enum class DerivedDataChange {
    read,
    stoichiometry,
    components,  // a change of system components
};

// Recomputes the model compositions, composition sums, vacancy constituents, sublattice flags
// and equivalent sublattices (after `change`). After a read or a stoichiometry change the
// reference values at 298.15 K and 1 bar are due too; they take the property evaluation, so the
// caller sets them (set_reference_values).
void update_derived_phase_data(DerivedDataChange change);

}  // namespace qv
