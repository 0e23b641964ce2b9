// Wrapper of the result retrieval of the last calculation: tqgetr, one value or a list.
//
// The two indexes decide between a single value and a list (all phases, all constituents of a
// phase, all system components); the length of a list is what the module's own count wrapper
// answers, clamped to the call's buffer.
#include "result_retrieval.hpp"

#include <cstdint>
#include <cstring>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"
#include "real_values.hpp"

namespace qv::basic {
namespace {

// Larger than any list the core's capacities allow.
constexpr std::int32_t kResultValues = 6000;

enum class Shape { state_scalar, scalar, list };

// What a call asks for: its shape and, for a list, the count wrapper that gives its length.
struct Selection {
    Shape shape = Shape::scalar;
    const char* count_wrapper = nullptr;  // tqnosc, tqnop or tqnopc (given indexp)
};

bool keyword_is(PyObject* keyword, const char* text) { return std::strcmp(text_data(keyword), text) == 0; }

// The rows of the selection, first match wins: P, VT and T are single values of the state,
// -1 selects nothing at its level, -2 or less every item of it.
Selection select(PyObject* keyword, std::int32_t indexp, std::int32_t index)
{
    if (keyword_is(keyword, "P") || keyword_is(keyword, "VT") || keyword_is(keyword, "T")) return {Shape::state_scalar};
    if (indexp == -1 && index == -1) return {Shape::scalar};
    if (indexp <= -1) {
        if (index <= -2) return {Shape::list, "tqnosc"};
        if (index >= 0) return {Shape::scalar};
        return {Shape::list, "tqnop"};  // indexp -2 or less, index -1
    }
    if (index >= -1) return {Shape::scalar};
    if (keyword_is(keyword, "AP") || keyword_is(keyword, "XP")) return {Shape::list, "tqnosc"};
    return {Shape::list, "tqnopc"};
}

// The list's length from the module's own count wrapper (a full call, logged), clamped to the buffer.
int list_length(PyObject* module, const char* count_wrapper, PyObject* indexp, std::int32_t* count)
{
    PyObject* wrapper = module_name(module, count_wrapper);
    if (wrapper == nullptr) return -1;
    OwnedRef answer(std::strcmp(count_wrapper, "tqnopc") == 0 ? PyObject_CallOneArg(wrapper, indexp)
                                                                : PyObject_CallNoArgs(wrapper));
    if (!answer) return -1;
    std::int32_t n = 0;
    if (to_int32(answer.get(), &n) < 0) return -1;
    *count = n < 0 ? 0 : (n > kResultValues ? kResultValues : n);
    return 0;
}

PyObject* float_list(const double* values, std::int32_t count)
{
    OwnedRef list(PyList_New(count));
    if (!list) return nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        PyObject* value = PyFloat_FromDouble(values[i]);
        if (value == nullptr) return nullptr;
        PyList_SET_ITEM(list.get(), i, value);
    }
    return list.release();
}

// "// (tqgetr) result = " and the str of each value, joined by ", ".
int log_list(PyObject* module, PyObject* list)
{
    const int on = logging_on(module);
    if (on <= 0) return on;
    const Py_ssize_t count = PyList_GET_SIZE(list);
    OwnedRef texts(PyList_New(count));
    if (!texts) return -1;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* text = PyObject_Str(PyList_GET_ITEM(list, i));
        if (text == nullptr) return -1;
        PyList_SET_ITEM(texts.get(), i, text);
    }
    OwnedRef separator(PyUnicode_FromString(", "));
    if (!separator) return -1;
    OwnedRef joined(PyUnicode_Join(separator.get(), texts.get()));
    if (!joined) return -1;
    return log_line(module, LogLevel::warning, "// (tqgetr) result = %U", joined.get());
}

int log_scalar(PyObject* module, double value)
{
    const int on = logging_on(module);
    if (on <= 0) return on;
    OwnedRef text(fixed_six(value));
    if (!text) return -1;
    return log_line(module, LogLevel::warning, "// (tqgetr) result = %U", text.get());
}

}  // namespace

const char tqgetr_doc[] =
    "tqgetr(option, int indexp=-1, int index=-1)\n\n"
    "Return a result of the last calculation in the current units. `option` is a ResultVariable\n"
    "member; `indexp` a phase and `index` a constituent of it or, with `indexp` -1, a system\n"
    "component (both zero-based). -1 selects nothing at its level (the whole system, the phase\n"
    "itself) and -2 or less every item of it, which returns a list: every phase, every\n"
    "constituent of phase `indexp` (for AP and XP every system component in it) or every system\n"
    "component. P, VT and T always return one float.";

PyObject* tqgetr(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "indexp", "index"};
    PyObject* values[3];
    if (bind_arguments({"tqgetr", kNames, 3, 1}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexp = -1;
    std::int32_t index = -1;
    if (values[1] != nullptr && to_index(values[1], &indexp) < 0) return nullptr;
    if (values[2] != nullptr && to_index(values[2], &index) < 0) return nullptr;
    if (require_member(module, values[0], "ResultVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[0]));
    if (!keyword) return nullptr;

    const Selection selection = select(keyword.get(), indexp, index);
    const std::int32_t p1 = one_based(indexp);
    const std::int32_t i1 = one_based(index);
    std::int32_t info = 0;
    // Per call, so a list never reflects another call's values; and a single value gets the same
    // room, since the core, not this wrapper, decides from the indexes how many values it writes.
    double array[kResultValues] = {};
    if (selection.shape != Shape::list) {
        TQGETR(text_data(keyword.get()), text_length(keyword.get()), &p1, &i1, array, &info);
        const double scalar = array[0];
        const int logged =
            selection.shape == Shape::state_scalar
                ? log_line(module, LogLevel::debug, "tqgetr(%s, %d, %d, &result_scalar, &error)",
                           text_data(keyword.get()), p1, i1)
                : log_line(module, LogLevel::debug, "tqgetr(opt, %d, %d, &result_scalar, &error)", p1, i1);
        if (logged < 0) return nullptr;
        if (info != 0) return raise_core_error(module, info);
        if (log_scalar(module, scalar) < 0) return nullptr;
        return PyFloat_FromDouble(scalar);
    }

    TQGETR(text_data(keyword.get()), text_length(keyword.get()), &p1, &i1, array, &info);
    if (log_line(module, LogLevel::debug, "tqgetr(opt, %d, %d, result_array, &error)", p1, i1) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    // The count wrapper is given the caller's indexp as an int, zero-based.
    OwnedRef indexp_object(PyLong_FromLong(indexp));
    if (!indexp_object) return nullptr;
    std::int32_t count = 0;
    if (list_length(module, selection.count_wrapper, indexp_object.get(), &count) < 0) return nullptr;
    OwnedRef list(float_list(array, count));
    if (!list) return nullptr;
    if (log_list(module, list.get()) < 0) return nullptr;
    return list.release();
}

}  // namespace qv::basic
