// Wrappers of the phase and constituent statuses: ENTERED, DORMANT or ELIMINATED as Status members.
//
// Indexes are zero-based in Python and reach the core plus 1.
#include "status_wrappers.hpp"

#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"

namespace qv::basic {
namespace {

// Binds the arguments and converts the first `count` (the indexes) to one-based ones; the one
// after them, if any, is the status and is left as it is.
int bind_indexes(const Signature& signature, Py_ssize_t count, PyObject* args, PyObject* kwargs, PyObject** values,
                 std::int32_t* indexes)
{
    // `signature` states how many slots bind_arguments fills, while `count` says how many of them
    // are indexes. For tqcspc these are 3 and 2, so values[2] stays a Python object for
    // status_word.
    if (bind_arguments(signature, args, kwargs, values) < 0) return -1;
    for (Py_ssize_t i = 0; i < count; ++i) {
        std::int32_t index = 0;
        if (to_index(values[i], &index) < 0) return -1;
        // Phase 0 in Python becomes 1 for the core. No upper limit is tested here; an index beyond
        // the loaded system is left for the core to judge. `indexes` must have room for `count`
        // entries.
        indexes[i] = one_based(index);
    }
    return 0;
}

// The getters' result: the trimmed status word, logged, as the member of Status of that name.
PyObject* status_result(PyObject* module, const char* function, const char* field)
{
    // The getters call this only after trimming the field and finding info to be 0, so the text
    // here is a real answer of the core.
    OwnedRef text(tounicode(field));
    if (!text) return nullptr;
    if (log_line(module, LogLevel::warning, "// (%s) result = %U", function, text.get()) < 0) return nullptr;
    PyObject* statuses = module_name(module, "Status");
    if (statuses == nullptr) return nullptr;
    // Looks the member up by name, as Status[text] does in Python. The core's word must therefore
    // match a member name exactly; otherwise the lookup's exception is returned to the caller.
    return PyObject_GetItem(statuses, text.get());
}

// The setters' status word: the member's name in ASCII, logged as the declaration line.
PyObject* status_word(PyObject* module, PyObject* status)
{
    // Tested before the keyword is taken, so a member of another enumeration is refused even if
    // its name happens to be the same.
    if (require_member(module, status, "Status") < 0) return nullptr;
    OwnedRef word(member_keyword(status));
    if (!word) return nullptr;
    if (log_line(module, LogLevel::debug, "char* stt = %s", text_data(word.get())) < 0) return nullptr;
    // Hands the reference to the caller, which must own it for as long as it uses the pointer from
    // text_data.
    return word.release();
}

}  // namespace

const char tqgsp_doc[] =
    "tqgsp(int indexp)\n\n"
    "Return the status of the phase `indexp` (zero-based) as a Status member: ENTERED, DORMANT or\n"
    "ELIMINATED. A mixture phase is entered while one of its constituents is.";

PyObject* tqgsp(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp"};
    PyObject* values[1];
    std::int32_t p1[1];
    if (bind_indexes({"tqgsp", kNames, 1, 1}, 1, args, kwargs, values, p1) < 0) return nullptr;
    // Fixed log text: the real buffer below is sized by kNameFieldWidth, and changing that
    // constant does not change this line.
    if (log_line(module, LogLevel::debug, "char result[25]") < 0) return nullptr;
    char field[kNameFieldWidth];
    std::int32_t info = 0;
    // The core is told the width of the field, and the same constant is used for trimming, so the
    // two must stay equal.
    TQGSP(&p1[0], field, kNameFieldWidth, &info);
    trim_field(field, kNameFieldWidth);
    // The index is logged as the core saw it: tqgsp(0) in Python appears as tqgsp(1, ...).
    if (log_line(module, LogLevel::debug, "tqgsp(%d, result, &error)", p1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return status_result(module, "tqgsp", field);
}

const char tqcsp_doc[] =
    "tqcsp(int indexp, status)\n\n"
    "Set the status of the phase `indexp` (zero-based) to `status`, a Status member.";

PyObject* tqcsp(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "status"};
    PyObject* values[2];
    std::int32_t p1[1];
    // Two arguments are bound but only one is an index. An index that fails to convert is
    // therefore reported before a wrong status.
    if (bind_indexes({"tqcsp", kNames, 2, 2}, 1, args, kwargs, values, p1) < 0) return nullptr;
    OwnedRef word(status_word(module, values[1]));
    if (!word) return nullptr;
    std::int32_t info = 0;
    // `word` is checked before this point, so the core's status is not touched when the Python
    // arguments are bad.
    TQCSP(&p1[0], text_data(word.get()), text_length(word.get()), &info);
    if (log_line(module, LogLevel::debug, "tqcsp(%d, stt, &error)", p1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqgspc_doc[] =
    "tqgspc(int indexp, int indexc)\n\n"
    "Return the status of constituent `indexc` of phase `indexp` (both zero-based) as a Status member.";

PyObject* tqgspc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexc"};
    PyObject* values[2];
    std::int32_t pc1[2];
    // Both arguments are indexes, so pc1[0] is the phase and pc1[1] the constituent within it,
    // each already raised by 1.
    if (bind_indexes({"tqgspc", kNames, 2, 2}, 2, args, kwargs, values, pc1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "char result[25]") < 0) return nullptr;
    char field[kNameFieldWidth];
    std::int32_t info = 0;
    TQGSPC(&pc1[0], &pc1[1], field, kNameFieldWidth, &info);
    trim_field(field, kNameFieldWidth);
    if (log_line(module, LogLevel::debug, "tqgspc(%d, %d, result, &error)", pc1[0], pc1[1]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return status_result(module, "tqgspc", field);
}

const char tqcspc_doc[] =
    "tqcspc(int indexp, int indexc, status)\n\n"
    "Set the status of constituent `indexc` of phase `indexp` (both zero-based) to `status`, a\n"
    "Status member.";

PyObject* tqcspc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexc", "status"};
    PyObject* values[3];
    std::int32_t pc1[2];
    if (bind_indexes({"tqcspc", kNames, 3, 3}, 2, args, kwargs, values, pc1) < 0) return nullptr;
    OwnedRef word(status_word(module, values[2]));
    if (!word) return nullptr;
    std::int32_t info = 0;
    // Takes the phase first and the constituent second. Both are int32 pointers, so the compiler
    // would not notice if they were swapped.
    TQCSPC(&pc1[0], &pc1[1], text_data(word.get()), text_length(word.get()), &info);
    if (log_line(module, LogLevel::debug, "tqcspc(%d, %d, stt, &error)", pc1[0], pc1[1]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

}  // namespace qv::basic
