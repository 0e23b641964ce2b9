// Work record shared by the writers of one result table.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"
#include "platform/one_based.hpp"
#include "solver/shared/build_order_index.hpp"

namespace qv {

// Positions of the footnote counters.
enum FootnoteMarker : int {
    kDormantMarker = 1,      // "!"
    kUserModelMarker = 2,    // "+"
    kTemperatureMarker = 3,  // "T"
    kCompositionMarker = 4,  // "C"
    kBothRangesMarker = 5,   // "B"
    kEquationMarker = 6,     // "V"
    kZeroVolumeMarker = 7,   // "O"
    kFootnoteMarkers = 7,
};

inline constexpr int kUnitsLineWidth = 68;
inline constexpr int kConstituentLabelWidth = 33;
inline constexpr int kPhaseHeadingWidth = 28;

// Filled afresh by every table; nothing in it has meaning between tables.
struct ListingWork {
    OneBased<std::int32_t, kFootnoteMarkers> footnote_count;
    OneBased<FixedText<2>, kMaxSlots> activity_marker;         // "  ", " <" or " >"
    OneBased<FixedText<kPhaseHeadingWidth>, kMaxPhases> phase_heading;  // label (20) + "ACTIVITY"
    OneBased<std::int32_t, kMaxPhases> detail_phase;           // phases whose details were written
    std::int32_t detail_count = 0;
    OneBased<std::int32_t, kMaxPhases> merged;                 // copy merged into another listing
    OneBased<std::int32_t, kMaxPhases> listed;                 // copy listed after its base phase
    FixedText<kUnitsLineWidth> units_line;
    FixedText<kConstituentLabelWidth> constituent_label;
    OneBased<double, kMaxConstituents> saved_gas_activity;     // activities replaced by fugacities
    OneBased<std::int32_t, kMaxPhases> saved_order;            // order index saved per phase position
    // The table's orders: gas constituents and pure phases in `index`, the mixture phases in
    // `classes` by position.
    OrderWork order;
};

extern ListingWork& listing_work;

// The extrapolation marks of the last result table ('T', 'C', 'B' or blank), kept beside the
// names they mark until the next table or data-file read: a constituent that takes no part keeps
// its mark, and the name look-up counts two names with different marks as two.
struct TableMarks {
    OneBased<char, kMaxSlots> extrapolation;
};

extern TableMarks& table_marks;

// Clears what a calculation must not inherit from the one before: footnote counters and the
// deletion codes of the phase notes.
void clear_listing_marks();

}  // namespace qv
