// Wrappers of the conditions of the next calculation: setting one (tqsetc) and removing one or all (tqremc).
//
// Phase and constituent indexes are zero-based in Python and reach the core plus 1; condition
// numbers are the core's own and pass unchanged.
#include "condition_wrappers.hpp"

#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"
#include "real_values.hpp"

namespace qv::basic {
namespace {

// The number the core gives every system-level condition (temperature, pressure, volume,
// extensive properties, targets): one more than its condition slots.
constexpr std::int32_t kSystemConditionNumber = 54;

constexpr std::int32_t kSystemConditionRefused = 3049;
constexpr const char kSystemConditionMessage[] =
    "System-level conditions cannot be removed. Please overwrite unwanted system conditions with further "
    "calls to 'tqsetc' or 'tqstec'.";

// Raises QuorvinError(number, message) with a message of the module's own; returns nullptr.
PyObject* raise_module_error(PyObject* module, std::int32_t number, const char* message)
{
    OwnedRef value(PyLong_FromLong(number));
    if (!value) return nullptr;
    OwnedRef text(PyUnicode_FromString(message));
    if (!text) return nullptr;
    return raise_numbered_error(module, value.get(), text.get());
}

}  // namespace

const char tqsetc_doc[] =
    "tqsetc(option, int indexp, int indexc, double val)\n\n"
    "Set a condition of the next calculation and return its condition number. `option` is a\n"
    "ConditionVariable member: T, P or VT for the temperature, pressure or volume (in the current\n"
    "units; the indexes are not used), IA, MU or AC for an incoming amount, chemical potential or\n"
    "activity of constituent `indexc` of phase `indexp` (both zero-based) or, with `indexp` -1, of\n"
    "system component `indexc`, and A, CP, H, S, G, V, AT, XT, XPT for targets. An incoming amount,\n"
    "potential or activity returns the core's number of its constituent or component, which tqremc\n"
    "takes; every other condition returns 54.";

PyObject* tqsetc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "indexp", "indexc", "val"};
    PyObject* values[4];
    if (bind_arguments({"tqsetc", kNames, 4, 4}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexp = 0;
    std::int32_t indexc = 0;
    double val = 0.0;
    if (to_index(values[1], &indexp) < 0 || to_index(values[2], &indexc) < 0 || to_double(values[3], &val) < 0)
        return nullptr;
    if (require_member(module, values[0], "ConditionVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[0]));
    if (!keyword) return nullptr;

    const std::int32_t p1 = one_based(indexp);
    const std::int32_t c1 = one_based(indexc);
    std::int32_t numcon = 0;
    std::int32_t info = 0;
    TQSETC(text_data(keyword.get()), text_length(keyword.get()), &p1, &c1, &val, &numcon, &info);

    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        OwnedRef value_text(fixed_six(val));
        if (!value_text) return nullptr;
        if (log_line(module, LogLevel::debug, "tqsetc(opt, %d, %d, %U, &result, &error)", p1, c1,
                     value_text.get()) < 0)
            return nullptr;
    }
    if (info != 0) return raise_core_error(module, info);
    if (log_line(module, LogLevel::warning, "// (tqsetc) result = %d", numcon) < 0) return nullptr;
    return PyLong_FromLong(numcon);
}

const char tqremc_doc[] =
    "tqremc(int numcon)\n\n"
    "Remove conditions: a number tqsetc returned removes that incoming amount, potential or\n"
    "activity; 0 removes every condition; -2 also clears the target; any other negative number\n"
    "also resets units, I/O units, target limits and calculation defaults. System-level\n"
    "conditions (number 54) cannot be removed, only overwritten by a further tqsetc: 54 raises\n"
    "QuorvinError 3049.";

PyObject* tqremc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"numcon"};
    PyObject* values[1];
    if (bind_arguments({"tqremc", kNames, 1, 1}, args, kwargs, values) < 0) return nullptr;
    std::int32_t numcon = 0;
    if (to_int32(values[0], &numcon) < 0) return nullptr;
    // The core would accept 54 silently, so a caller could believe a temperature was removed.
    if (numcon == kSystemConditionNumber)
        return raise_module_error(module, kSystemConditionRefused, kSystemConditionMessage);

    std::int32_t info = 0;
    TQREMC(&numcon, &info);
    if (log_line(module, LogLevel::debug, "tqremc(%d, &error)", numcon) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

}  // namespace qv::basic
