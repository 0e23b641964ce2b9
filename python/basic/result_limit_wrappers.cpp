// Wrappers of the further result and limit routines: the settings listing.
#include "result_limit_wrappers.hpp"

#include <cstdint>

#include "call_frame.hpp"
#include "quorvin/tq.h"

namespace qv::basic {

const char tqshow_doc[] =
    "tqshow()\n\n"
    "Write the present settings (units, target limits, temperature, pressure or volume, streams,\n"
    "conditions, target, dormant and eliminated phases and constituents) on the LIST unit.\n"
    "Needs a data-file read (QuorvinError 104 before).";

// The core reports only through `info`; the listing itself goes to the LIST unit, so success
// returns None.
PyObject* tqshow(PyObject* module, PyObject*)
{
    std::int32_t info = 0;
    TQSHOW(&info);
    // Logged before `info` is tested, so a call the core refused is in the log too. If logging
    // itself fails, its exception is raised instead of the core's error.
    if (log_line(module, LogLevel::debug, "tqshow(&error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

}  // namespace qv::basic
