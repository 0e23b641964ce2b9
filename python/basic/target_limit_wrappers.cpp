// Wrapper of the limits of the target variables pressure, volume and temperature: tqclim.
#include "target_limit_wrappers.hpp"

#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"
#include "real_values.hpp"

namespace qv::basic {

// Turns a LimitVariable member and a number into one TQCLIM call, which therefore changes a single
// limit, and converts the core's info into None or an exception.
const char tqclim_doc[] =
    "tqclim(option, double val)\n\n"
    "Change one limit of the target searches. `option` is a LimitVariable member: PLOW, PHIGH,\n"
    "VLOW, VHIGH, TLOW or THIGH. The value is stored as it is given; a lower limit must stay\n"
    "strictly below its upper partner and an upper one strictly above its lower partner, else\n"
    "QuorvinError 505 and the limit is unchanged.";

PyObject* tqclim(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "val"};
    PyObject* values[2];
    if (bind_arguments({"tqclim", kNames, 2, 2}, args, kwargs, values) < 0) return nullptr;
    double val = 0.0;
    if (to_double(values[1], &val) < 0) return nullptr;
    // Confirms the class of the option before its keyword is taken from it, so an unrelated object
    // is refused while the core is still untouched.
    if (require_member(module, values[0], "LimitVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[0]));
    if (!keyword) return nullptr;

    std::int32_t info = 0;
    TQCLIM(text_data(keyword.get()), text_length(keyword.get()), &val, &info);

    const int on = logging_on(module);
    if (on < 0) return nullptr;
    // The text is built only if a line will be written; it shows six decimals, while the core
    // received the full double.
    if (on > 0) {
        OwnedRef value_text(fixed_six(val));
        if (!value_text) return nullptr;
        if (log_line(module, LogLevel::debug, "tqclim(%s, %U, &error)", text_data(keyword.get()), value_text.get()) <
            0)
            return nullptr;
    }
    // Tested after logging, so a refused limit also leaves its call line.
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

}  // namespace qv::basic
