// Wrappers of the streams: defining one (tqsttp), its amounts (tqstca), the conditions of a
// stream calculation (tqstec), removing streams (tqstrm) and a stream's properties (tqstxp).
//
// Phase and constituent indexes are zero-based in Python and reach the core plus 1. A stream
// name is a str or None: another type is refused while the arguments are bound, None only when
// it is encoded, as the text's own encode would refuse it.
#include "stream_wrappers.hpp"

#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"
#include "real_values.hpp"

namespace qv::basic {
namespace {

// Lets Python code define streams, fill and query them, and set the conditions of a stream
// calculation, with the stream data held by the core. The wrappers bind and convert their
// arguments first, then make one core call, and turn a nonzero info into an exception. Functions
// that take a stream name check its type before other conversions and encode it after them, so a
// bad number is reported ahead of a None name. Doubles are formatted for the log only when logging
// is on.
int check_stream_name(PyObject* object)
{
    // The exact check refuses subclasses of str as well. None passes on purpose and is dealt with
    // by encode_stream_name.
    if (object == Py_None || PyUnicode_CheckExact(object)) return 0;
    PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", "idents",
                 "str", Py_TYPE(object)->tp_name);
    return -1;
}

// The name's ASCII bytes; the core is given the text up to its first NUL. New reference.
PyObject* encode_stream_name(PyObject* object)
{
    // Callers reach this after converting their other arguments: tqstca(None, "x", 0, 1.0)
    // complains about the index, not about None.
    if (object == Py_None) {
        PyErr_Format(PyExc_AttributeError, "'NoneType' object has no attribute '%.30s'", "encode");
        return nullptr;
    }
    return encode_ascii(object);
}

// The name line that precedes a call: "char* chr_idents = %s".
int log_name(PyObject* module, PyObject* name)
{
    // %S takes any object through str(), which for an exact str is the text itself. The callers
    // have encoded the name by now, so None does not get here.
    return log_line(module, LogLevel::debug, "char* chr_idents = %S", name);
}

}  // namespace

const char tqsttp_doc[] =
    "tqsttp(str idents, double T, double P)\n\n"
    "Define the stream `idents` with its temperature T and pressure P in the current units, or set\n"
    "them again for a stream of that name. A blank name raises QuorvinError 202, a 54th stream\n"
    "405, a pressure or temperature not above zero 509 or 510 (and nothing is stored).";

PyObject* tqsttp(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"idents", "T", "P"};
    PyObject* values[3];
    if (bind_arguments({"tqsttp", kNames, 3, 3}, args, kwargs, values) < 0) return nullptr;
    if (check_stream_name(values[0]) < 0) return nullptr;
    // The core takes both numbers as one array, temperature in vals[0] and pressure in vals[1];
    // the order must match the log lines below.
    double vals[2] = {0.0, 0.0};
    if (to_double(values[1], &vals[0]) < 0 || to_double(values[2], &vals[1]) < 0) return nullptr;
    OwnedRef name(encode_stream_name(values[0]));
    if (!name) return nullptr;

    // Three outcomes: negative is an error, 0 skips the formatting, positive goes on to build the
    // texts. The check avoids creating strings that nobody would read.
    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        // The numbers are turned into str objects first and logged with %U, because Python's
        // C-level string formatting has no conversion for doubles.
        OwnedRef t_text(fixed_six(vals[0]));
        OwnedRef p_text(fixed_six(vals[1]));
        if (!t_text || !p_text) return nullptr;
        // The || chain fixes the order of the lines and stops at the first one that fails. This
        // happens before TQSTTP is called, so the stream is not yet defined or changed at that
        // point.
        if (log_line(module, LogLevel::debug, "double vals[2]") < 0 || log_name(module, values[0]) < 0 ||
            log_line(module, LogLevel::debug, "vals[0]=%U", t_text.get()) < 0 ||
            log_line(module, LogLevel::debug, "vals[1]=%U", p_text.get()) < 0)
            return nullptr;
    }
    std::int32_t info = 0;
    TQSTTP(text_data(name.get()), text_length(name.get()), vals, &info);
    if (log_line(module, LogLevel::debug, "tqsttp(chr_idents, vals, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqstca_doc[] =
    "tqstca(str idents, int indexp, int indexc, double val)\n\n"
    "Set the amount `val` (current amount unit) of constituent `indexc` of phase `indexp` (both\n"
    "zero-based; `indexc` is not read for a pure condensed phase) in the stream `idents`. The\n"
    "amounts of streams are then the input of the next calculation.";

PyObject* tqstca(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"idents", "indexp", "indexc", "val"};
    PyObject* values[4];
    if (bind_arguments({"tqstca", kNames, 4, 4}, args, kwargs, values) < 0) return nullptr;
    if (check_stream_name(values[0]) < 0) return nullptr;
    std::int32_t indexp = 0;
    std::int32_t indexc = 0;
    double val = 0.0;
    // Evaluated left to right, so the first bad argument is the one reported and later ones are
    // not converted.
    if (to_index(values[1], &indexp) < 0 || to_index(values[2], &indexc) < 0 || to_double(values[3], &val) < 0)
        return nullptr;
    OwnedRef name(encode_stream_name(values[0]));
    if (!name) return nullptr;
    if (log_name(module, values[0]) < 0) return nullptr;

    // The core takes its arguments by address, so the shifted indexes need variables of their own;
    // phase 0 and constituent 2 are passed as 1 and 3.
    const std::int32_t p1 = one_based(indexp);
    const std::int32_t c1 = one_based(indexc);
    std::int32_t info = 0;
    TQSTCA(text_data(name.get()), text_length(name.get()), &p1, &c1, &val, &info);
    // Asked after the core call, unlike in tqsttp, because the value is part of the call line
    // itself and that line follows the call.
    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        OwnedRef value_text(fixed_six(val));
        if (!value_text) return nullptr;
        if (log_line(module, LogLevel::debug, "tqstca(chr_idents, %d, %d, %U, &error)", p1, c1, value_text.get()) < 0)
            return nullptr;
    }
    // Tested outside the logging block, so a refusal by the core is raised whether or not logging
    // is on.
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqstec_doc[] =
    "tqstec(option, int indexp, double val)\n\n"
    "Set a condition of a calculation whose input is given by streams: `option` is a\n"
    "ConditionVariable member (P, VT, T, or a target A, CP, H, S, G, V of phase `indexp`, zero-based,\n"
    "or of the whole system with -1), as tqsetc sets a system-level condition. IA, MU and AC raise\n"
    "QuorvinError 504.";

PyObject* tqstec(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "indexp", "val"};
    PyObject* values[3];
    if (bind_arguments({"tqstec", kNames, 3, 3}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexp = 0;
    double val = 0.0;
    if (to_index(values[1], &indexp) < 0 || to_double(values[2], &val) < 0) return nullptr;
    // Checks only that the option belongs to the enumeration. Members that do not suit a stream
    // calculation, such as IA, pass here and are refused by the core through info.
    if (require_member(module, values[0], "ConditionVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[0]));
    if (!keyword) return nullptr;

    // The shift also serves the whole system: -1 becomes 0, which is no phase number, while phase
    // 0 becomes 1.
    const std::int32_t p1 = one_based(indexp);
    std::int32_t info = 0;
    TQSTEC(text_data(keyword.get()), text_length(keyword.get()), &p1, &val, &info);
    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        OwnedRef value_text(fixed_six(val));
        if (!value_text) return nullptr;
        if (log_line(module, LogLevel::debug, "tqstec(%s, %d, %U, &error)", text_data(keyword.get()), p1,
                     value_text.get()) < 0)
            return nullptr;
    }
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqstrm_doc[] =
    "tqstrm(str idents)\n\n"
    "Remove the stream `idents` and its amounts; an empty or blank name removes every stream and\n"
    "every condition.";

PyObject* tqstrm(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"idents"};
    PyObject* values[1];
    if (bind_arguments({"tqstrm", kNames, 1, 1}, args, kwargs, values) < 0) return nullptr;
    if (check_stream_name(values[0]) < 0) return nullptr;
    OwnedRef name(encode_stream_name(values[0]));
    // None stops here with an exception, whereas an empty str goes on with length 0 and clears all
    // streams and conditions. The two must not be treated alike.
    if (!name) return nullptr;
    if (log_name(module, values[0]) < 0) return nullptr;
    std::int32_t info = 0;
    TQSTRM(text_data(name.get()), text_length(name.get()), &info);
    if (log_line(module, LogLevel::debug, "tqstrm(chr_idents, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqstxp_doc[] =
    "tqstxp(str idents, option)\n\n"
    "Return the extensive property `option` (a StreamVariable member: CP, H, S, G or V) of the\n"
    "stream `idents` at its own temperature and pressure, in the current units. The results of\n"
    "the last calculation stay as they were.";

PyObject* tqstxp(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"idents", "option"};
    PyObject* values[2];
    if (bind_arguments({"tqstxp", kNames, 2, 2}, args, kwargs, values) < 0) return nullptr;
    if (check_stream_name(values[0]) < 0) return nullptr;
    // The option is checked before the name is encoded, so a wrong option is reported ahead of a
    // None or non-ASCII name.
    if (require_member(module, values[1], "StreamVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[1]));
    if (!keyword) return nullptr;
    OwnedRef name(encode_stream_name(values[0]));
    if (!name) return nullptr;

    double result = 0.0;
    std::int32_t info = 0;
    // `keyword` and `name` own the buffers passed here and must both live until the call returns.
    // `result` is written by the core and is used only if info is 0.
    TQSTXP(text_data(name.get()), text_length(name.get()), text_data(keyword.get()), text_length(keyword.get()),
           &result, &info);
    // The name is placed in quotes inside the call line, so no separate name line is logged as in
    // tqstrm.
    if (log_line(module, LogLevel::debug, "tqstxp(\"%S\", %s, &result, &error)", values[0], text_data(keyword.get())) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return PyFloat_FromDouble(result);
}

}  // namespace qv::basic
