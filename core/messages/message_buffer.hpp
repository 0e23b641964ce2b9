// The kept error message and the shared work lines of the reporter and the listings.
#pragma once

#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

using MessageLine = FixedText<kMessageLineWidth>;
using ListingLine = FixedText<kListingLineWidth>;

// Lines 1-3 the kept message (or banner); lines 2k-1, 2k the staging pair of language k.
// Zero at load and never cleared.
struct MessageBuffer {
    OneBased<MessageLine, kMessageLines> lines;
};

// One shared 156-character line, valid only until its next user.
struct TextLineBuffer {
    ListingLine line;
    ListingLine shift_copy;     // copy taken before text moves right
    ListingLine saved_line;
    std::int32_t line_length = 0;
    std::int32_t row_counter = 0;
};

// Character work area shared with the data-file reader.
struct NameWorkBuffer {
    FixedText<kNameWorkWidth> label_field;  // name being looked up, listing labels
    FixedText<kNameWorkWidth> input_line;   // record read by the block readers
    std::int32_t target_component = 0;      // component of a mole-fraction target
};

// The exported routine now running or last run, set by the routines' common frame; the error
// reporter names it in the closing sentence of a message.
struct ReportContext {
    FixedText<kRoutineNameWidth> routine_name;
};

extern MessageBuffer& message_buffer;
extern TextLineBuffer& text_line_buffer;
extern NameWorkBuffer& name_work_buffer;
extern ReportContext& report_context;

}  // namespace qv
