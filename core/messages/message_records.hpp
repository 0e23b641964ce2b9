// The messages layer's part of the core state.
#pragma once

#include "messages/message_buffer.hpp"

namespace qv {

// The kept message and the shared work lines; zero at load, cleared only by a whole reset.
struct MessageRecords {
    MessageBuffer message_buffer;
    TextLineBuffer text_line_buffer;
    NameWorkBuffer name_work_buffer;
    ReportContext report_context;
};

}  // namespace qv
