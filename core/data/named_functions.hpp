// Named Gibbs-energy functions of the data-file's function block and the references to them.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

using FunctionName = FixedText<kFunctionNameWidth>;

struct NamedFunctionData {
    std::int32_t function_count = 0;
    OneBased<FunctionName, kMaxNamedFunctions> function_name;

    // Function range table: the ranges of function 1 first, then those of function 2, ...
    OneBased2<double, kMaxFunctionRanges, kRangeCoefficients> function_range_coefficient;
    OneBased2<double, kMaxFunctionRanges, kMaxExtraTerms> function_range_exponent;
    OneBased<double, kMaxFunctionRanges> function_range_upper_temperature;  // K

    // Reference slots, addressed by the constituents' reference records.
    OneBased<FunctionName, kMaxReferenceSlots> slot_function_name;
    OneBased<std::int32_t, kMaxReferenceSlots> slot_first_position;
    OneBased<std::int32_t, kMaxReferenceSlots> slot_last_position;
    OneBased<double, kMaxReferenceSlots> slot_volume;  // V0, cm3/mol
    OneBased2<double, kMaxReferenceSlots, kVolumeCoefficients> slot_volume_coefficient;

    // Volume references per constituent.
    OneBased<std::int32_t, kMaxConstituents> volume_reference_count;
    OneBased2<std::int32_t, kMaxConstituents, kMaxFunctionReferences> volume_reference_slot;
    OneBased2<double, kMaxConstituents, kMaxFunctionReferences> volume_reference_factor;

    // Merge work area of copy_named_gibbs_sets.
    OneBased2<double, kMaxMergePositions, kRangeCoefficients> merge_coefficient;
    OneBased2<double, kMaxMergePositions, kMaxExtraTerms> merge_exponent;
    OneBased<double, kMaxMergePositions> merge_upper_temperature;
    OneBased<double, kMaxMergePositions> breakpoint;
    std::int32_t merge_range_offset = 0;
};

struct FunctionReferenceTable {
    OneBased<std::int32_t, kMaxConstituents> gibbs_reference_count;  // 0..3
    OneBased2<std::int32_t, kMaxConstituents, kMaxFunctionReferences> gibbs_reference_slot;
    OneBased2<double, kMaxConstituents, kMaxFunctionReferences> gibbs_reference_factor;
    // Position in the function block of the function whose name matched.
    OneBased2<std::int32_t, kMaxConstituents, kMaxFunctionReferences> gibbs_reference_function;
    OneBased<std::int32_t, kMaxNamedFunctions> function_range_count;
};

extern const NamedFunctionData& named_function_data;
extern const FunctionReferenceTable& function_reference_table;

// Whether constituent j takes its ranges from named functions: the file has a function block
// and j has Gibbs-energy references.
[[nodiscard]] bool uses_named_function(int j);

// Builds the ranges and volume data of constituent j from its references; its first range is
// set. False, with nothing written beyond the capacities, when the references cannot be
// resolved: a name that no function bears, more positions than the function has ranges, more
// than 20 merged ranges or than 250 in all, or more than 6 extra terms in one range.
[[nodiscard]] bool copy_named_gibbs_sets(int j);

}  // namespace qv
