// Wrappers of TQRFIL and of the queries of system components, phases, phase constituents and sublattices.
//
// Indexes are zero-based in Python and reach the core plus 1; index results come back minus 1.
#include "system_wrappers.hpp"

#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"

namespace qv::basic {
namespace {

// Stoichiometry buffer: one value per system component, far more than the core can have.
constexpr std::int32_t kStoichiometryValues = 72;

// Binds the arguments and converts the int parameters (all but those at `skip`, a str) to one-based indexes.
int one_based_indexes(const Signature& signature, PyObject* args, PyObject* kwargs, PyObject** values,
                      std::int32_t* indexes, Py_ssize_t skip = -1)
{
    // A return of -1 makes the wrappers return nullptr at once, so whichever helper fails here
    // must already have set the Python exception.
    if (bind_arguments(signature, args, kwargs, values) < 0) return -1;
    // Parameter i fills values[i] and indexes[i], so both arrays need at least signature.count
    // elements. There is no null check in the loop: the signatures passed in this file make every
    // parameter required, so no slot is left empty by an omitted argument.
    for (Py_ssize_t i = 0; i < signature.count; ++i) {
        // The str slot is checked here but its element of indexes is never written, so a caller
        // must not read indexes[skip]. With skip = 0 and two parameters, only indexes[1] holds a
        // value afterwards.
        if (i == skip) {
            if (check_str(values[i], signature.names[i]) < 0) return -1;
            continue;
        }
        std::int32_t index = 0;
        if (to_index(values[i], &index) < 0) return -1;
        // Python's 0 becomes the core's 1, and 4 becomes 5. The shifted number is also what the
        // wrappers print in their call lines.
        indexes[i] = one_based(index);
    }
    return 0;
}

// "%f" of Python's % operator: six decimals.
PyObject* fixed_six(double value)
{
    // The conversion does not depend on the locale, so the decimal mark is a point everywhere: 1.5
    // gives 1.500000 and -2 gives -2.000000. The returned buffer belongs to this function and has
    // to go back through PyMem_Free.
    char* text = PyOS_double_to_string(value, 'f', 6, 0, nullptr);
    if (text == nullptr) return nullptr;
    PyObject* result = PyUnicode_FromString(text);
    // Freed before result is looked at, so the buffer is released even when creating the str
    // failed; a null result then passes on to the caller with its exception.
    PyMem_Free(text);
    return result;
}

// A name query's result: the trimmed field as str, logged as the result line.
PyObject* name_result(PyObject* module, const char* function, char* field)
{
    // The callers run trim_field on the field first; this step converts what they left in it and
    // does no trimming of its own.
    OwnedRef text(tounicode(field));
    if (!text) return nullptr;
    // Results go out at warning level, while the lines that echo core calls use debug level. If
    // logging fails, the text is dropped and the Python call raises, although the core query
    // itself succeeded.
    if (log_line(module, LogLevel::warning, "// (%s) result = %U", function, text.get()) < 0) return nullptr;
    // Gives the reference to the caller; returning text.get() instead would hand out an object
    // that the OwnedRef releases on leaving.
    return text.release();
}

// An index query's result: logged one-based, returned zero-based.
PyObject* index_result(PyObject* module, const char* function, std::int32_t index)
{
    // The log and the return value differ by one on purpose of the two numberings: a core index of
    // 3 is logged as 3 and returned as 2, and the first item is logged as 1 and returned as 0.
    if (log_line(module, LogLevel::warning, "// (%s) result = %d", function, index) < 0) return nullptr;
    return PyLong_FromLong(static_cast<long>(index) - 1);
}

// Counts take this path and not index_result because they must not be shifted: a core answer of 5
// is logged as 5 and returned as 5. Valid Python indexes then run from 0 to 4.
PyObject* count_result(PyObject* module, const char* function, std::int32_t count)
{
    if (log_line(module, LogLevel::warning, "// (%s) result = %d", function, count) < 0) return nullptr;
    return PyLong_FromLong(count);
}

// The stoichiometry list and molar mass of tqstsc and tqstpc. The number of values is what the
// module's own tqnosc answers (a full wrapper call, logged), clamped to the buffer.
PyObject* stoichiometry_result(PyObject* module, const char* function, const double* values, double mass)
{
    // The wrapper is looked up by name in the module and not called as a C++ function, so whatever
    // the module holds under that name is what runs. The pointer is kept raw and is not released
    // here, unlike the new references below.
    PyObject* count_wrapper = module_name(module, "tqnosc");
    if (count_wrapper == nullptr) return nullptr;
    // This call can fail with an error of its own after the stoichiometry query has succeeded, and
    // the whole result is then lost. Its log lines appear before the stoich and mm lines.
    OwnedRef count_object(PyObject_CallNoArgs(count_wrapper));
    if (!count_object) return nullptr;
    std::int32_t count = 0;
    // The answer comes back as a Python object, so it has to be converted and can be refused here,
    // before it is used as a length.
    if (to_int32(count_object.get(), &count) < 0) return nullptr;
    // A negative count becomes 0 and gives an empty list. A count above the buffer, say 80,
    // becomes 72; without that limit the loop below would read past the end of the caller's array.
    if (count < 0) count = 0;
    if (count > kStoichiometryValues) count = kStoichiometryValues;

    // A new list of this length starts with null slots. If creating a float fails halfway, the
    // OwnedRef releases the partly filled list, which Python can free with slots still empty.
    OwnedRef stoichiometry(PyList_New(count));
    if (!stoichiometry) return nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        PyObject* value = PyFloat_FromDouble(values[i]);
        if (value == nullptr) return nullptr;
        // PyList_SET_ITEM takes over the reference to value, so value must not be released as
        // well. It also does no bounds check, which is fine as the list was made with the same
        // count.
        PyList_SET_ITEM(stoichiometry.get(), i, value);
    }
    // Three outcomes: negative is an error with an exception set, zero skips building the text,
    // and anything else builds it. With logging off, no strings are made for a line that nobody
    // would see.
    int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on != 0) {
        OwnedRef texts(PyList_New(count));
        if (!texts) return nullptr;
        for (std::int32_t i = 0; i < count; ++i) {
            // Uses Python's own str of each float, not six decimals, so the values 1.0, 0.0 and
            // 2.0 are logged as "1.0, 0.0, 2.0". The mass below is formatted by fixed_six instead.
            PyObject* text = PyObject_Str(PyList_GET_ITEM(stoichiometry.get(), i));
            if (text == nullptr) return nullptr;
            PyList_SET_ITEM(texts.get(), i, text);
        }
        OwnedRef separator(PyUnicode_FromString(", "));
        if (!separator) return nullptr;
        OwnedRef joined(PyUnicode_Join(separator.get(), texts.get()));
        if (!joined) return nullptr;
        if (log_line(module, LogLevel::warning, "// (%s) stoich = %U", function, joined.get()) < 0) return nullptr;
    }
    // The state is asked for again, so the mm line follows the answer at this point and not the
    // one taken before the stoich line.
    on = logging_on(module);
    if (on < 0) return nullptr;
    if (on != 0) {
        // Only the logged text is rounded: a mass of 18.01528 is logged as 18.015280, and the
        // tuple below carries the double as the core gave it.
        OwnedRef mass_text(fixed_six(mass));
        if (!mass_text) return nullptr;
        if (log_line(module, LogLevel::warning, "// (%s) mm = %U", function, mass_text.get()) < 0) return nullptr;
    }
    // The N format takes over the reference that release() gives up. With O, the count would be
    // raised once more and the list would never be freed; without release(), the OwnedRef would
    // drop a reference the tuple relies on.
    return Py_BuildValue("(Nd)", stoichiometry.release(), mass);
}

}  // namespace

const char tqrfil_doc[] =
    "tqrfil()\n\n"
    "Read the ASCII data-file open on the FILE unit (see tqopna) into the core.";

PyObject* tqrfil(PyObject* module, PyObject*)
{
    std::int32_t info = 0;
    TQRFIL(&info);
    // The call is logged before info is examined, so a failing core call leaves its line in the
    // log too. If logging itself fails, that exception is the one raised and the core's error
    // number is not reported, even though the core has already run. The other wrappers here keep
    // the same order.
    if (log_line(module, LogLevel::debug, "tqrfil(&error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqinsc_doc[] =
    "tqinsc(str name)\n\n"
    "Return the zero-based index of the system component `name` (or a unique abbreviation).";

PyObject* tqinsc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    // The order of the names fixes the position of each argument in values, and so also the number
    // to pass as skip.
    static const char* const kNames[] = {"name"};
    PyObject* values[1];
    // The only parameter is a str and is skipped, so nothing is ever written here; the array just
    // satisfies the helper's signature.
    std::int32_t unused[1];
    if (one_based_indexes({"tqinsc", kNames, 1, 1}, args, kwargs, values, unused, 0) < 0) return nullptr;
    // Owns the encoded text whose characters text_data points to, so it has to stay alive until
    // the core call has returned. A name that cannot be encoded ends the call here, before the
    // core is reached.
    OwnedRef name(encode_ascii(values[0]));
    if (!name) return nullptr;
    std::int32_t index = 0;
    std::int32_t info = 0;
    // The text crosses as a pointer and a separate length, and both must come from the same
    // encoded object.
    TQINSC(text_data(name.get()), text_length(name.get()), &index, &info);
    if (log_line(module, LogLevel::debug, "tqinsc(chr_name, &result, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return index_result(module, "tqinsc", index);
}

const char tqgnsc_doc[] =
    "tqgnsc(int indexs)\n\n"
    "Return the name of the system component with the zero-based index `indexs`.";

PyObject* tqgnsc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexs"};
    PyObject* values[1];
    std::int32_t s1[1];
    if (one_based_indexes({"tqgnsc", kNames, 1, 1}, args, kwargs, values, s1) < 0) return nullptr;
    // Logged ahead of the core call, as the declaration that the call line's "result" refers to. A
    // logging failure at this point returns before the core is asked.
    if (log_line(module, LogLevel::debug, "char result[25]") < 0) return nullptr;
    char field[kNameFieldWidth];
    std::int32_t info = 0;
    // The field width goes along with the buffer and must equal its real size, as it is the core's
    // only information here on how much room there is.
    TQGNSC(&s1[0], field, kNameFieldWidth, &info);
    // Has to come before name_result, which converts the field as it stands.
    trim_field(field, kNameFieldWidth);
    if (log_line(module, LogLevel::debug, "tqgnsc(%d, result, &error)", s1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return name_result(module, "tqgnsc", field);
}

const char tqcnsc_doc[] =
    "tqcnsc(int indexs, str name)\n\n"
    "Rename the system component with the zero-based index `indexs`.";

PyObject* tqcnsc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexs", "name"};
    PyObject* values[2];
    std::int32_t s1[2];
    // The str is the second parameter, so skip is 1: s1[0] holds the shifted index and s1[1] stays
    // unset.
    if (one_based_indexes({"tqcnsc", kNames, 2, 2}, args, kwargs, values, s1, 1) < 0) return nullptr;
    OwnedRef name(encode_ascii(values[1]));
    if (!name) return nullptr;
    // Here the actual name is logged, whereas the name queries such as tqinsc log only the word
    // chr_name. This line comes before the rename, so a failure to log it leaves the component's
    // name as it was.
    if (log_line(module, LogLevel::debug, "char* chr_name = %s", text_data(name.get())) < 0) return nullptr;
    std::int32_t info = 0;
    TQCNSC(&s1[0], text_data(name.get()), text_length(name.get()), &info);
    // By now the core has handled the rename. An exception from this log line therefore does not
    // mean that the old name is still in place.
    if (log_line(module, LogLevel::debug, "tqcnsc(%d, chr_name, &error)", s1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqnosc_doc[] =
    "tqnosc()\n\n"
    "Return the number of system components.";

// Besides being a wrapper for users, this is the one that stoichiometry_result looks up and calls
// without arguments. Its result must stay a plain int that fits in 32 bits, or tqstsc and tqstpc
// fail with it.
PyObject* tqnosc(PyObject* module, PyObject*)
{
    std::int32_t count = 0;
    std::int32_t info = 0;
    TQNOSC(&count, &info);
    if (log_line(module, LogLevel::debug, "tqnosc(&result, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return count_result(module, "tqnosc", count);
}

const char tqstsc_doc[] =
    "tqstsc(int indexs)\n\n"
    "Return (stoichiometry, molar mass) of a system component: one float per system component,\n"
    "and the mass of one mole in the current amount unit.";

PyObject* tqstsc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexs"};
    PyObject* values[1];
    std::int32_t s1[1];
    if (one_based_indexes({"tqstsc", kNames, 1, 1}, args, kwargs, values, s1) < 0) return nullptr;
    // The || stops at the first line that fails, so no further logging is tried with an exception
    // pending. The 72 in the text is a literal and has to be changed by hand together with
    // kStoichiometryValues.
    if (log_line(module, LogLevel::debug, "int count_sc") < 0 || log_line(module, LogLevel::debug, "double mm") < 0 ||
        log_line(module, LogLevel::debug, "double stoich_array[72]") < 0)
        return nullptr;
    // Zeroed so that an element the core does not write reads as 0.0 and not as a random value.
    // The size must stay kStoichiometryValues, the limit to which stoichiometry_result clamps its
    // reading.
    double stoichiometry[kStoichiometryValues] = {};
    double mass = 0.0;
    std::int32_t info = 0;
    TQSTSC(&s1[0], stoichiometry, &mass, &info);
    if (log_line(module, LogLevel::debug, "tqstsc(%d, stoich_array, &mm, &error)", s1[0]) < 0) return nullptr;
    // Checked before the result is built, so a failed query neither calls tqnosc nor logs any
    // stoichiometry.
    if (info != 0) return raise_core_error(module, info);
    return stoichiometry_result(module, "tqstsc", stoichiometry, mass);
}

const char tqinp_doc[] =
    "tqinp(str name)\n\n"
    "Return the zero-based index of the phase `name` (or a unique abbreviation).";

PyObject* tqinp(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"name"};
    PyObject* values[1];
    std::int32_t unused[1];
    // Same pattern as tqinsc: the name is the only parameter, so skip is 0 and the index array is
    // a placeholder.
    if (one_based_indexes({"tqinp", kNames, 1, 1}, args, kwargs, values, unused, 0) < 0) return nullptr;
    OwnedRef name(encode_ascii(values[0]));
    if (!name) return nullptr;
    std::int32_t index = 0;
    std::int32_t info = 0;
    TQINP(text_data(name.get()), text_length(name.get()), &index, &info);
    if (log_line(module, LogLevel::debug, "tqinp(chr_name, &result, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return index_result(module, "tqinp", index);
}

const char tqgnp_doc[] =
    "tqgnp(int indexp)\n\n"
    "Return the name of the phase with the zero-based index `indexp`.";

PyObject* tqgnp(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp"};
    PyObject* values[1];
    std::int32_t p1[1];
    if (one_based_indexes({"tqgnp", kNames, 1, 1}, args, kwargs, values, p1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "char result[25]") < 0) return nullptr;
    char field[kNameFieldWidth];
    std::int32_t info = 0;
    // The phase index is passed by address and already shifted, so Python's phase 0 is asked for
    // as 1.
    TQGNP(&p1[0], field, kNameFieldWidth, &info);
    trim_field(field, kNameFieldWidth);
    if (log_line(module, LogLevel::debug, "tqgnp(%d, result, &error)", p1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return name_result(module, "tqgnp", field);
}

const char tqmodl_doc[] =
    "tqmodl(int indexp)\n\n"
    "Return the solution model of the phase with the zero-based index `indexp` as a SolutionModel\n"
    "member (PURE for a pure condensed phase).";

PyObject* tqmodl(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp"};
    PyObject* values[1];
    std::int32_t p1[1];
    if (one_based_indexes({"tqmodl", kNames, 1, 1}, args, kwargs, values, p1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "char result[25]") < 0) return nullptr;
    char field[kNameFieldWidth];
    std::int32_t info = 0;
    TQMODL(&p1[0], field, kNameFieldWidth, &info);
    trim_field(field, kNameFieldWidth);
    if (log_line(module, LogLevel::debug, "tqmodl(%d, result, &error)", p1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    // name_result logs the model's name and yields it as a str. The OwnedRef is needed because
    // that str is only the lookup key here and not the value returned.
    OwnedRef text(name_result(module, "tqmodl", field));
    if (!text) return nullptr;
    PyObject* models = module_name(module, "SolutionModel");
    if (models == nullptr) return nullptr;
    // This is SolutionModel[text] in Python terms: the lookup goes by the trimmed text, so
    // leftover padding would break the match. A text the class does not know raises from the
    // lookup, after the result line has been logged.
    return PyObject_GetItem(models, text.get());
}

const char tqnop_doc[] =
    "tqnop()\n\n"
    "Return the number of phases.";

PyObject* tqnop(PyObject* module, PyObject*)
{
    std::int32_t count = 0;
    std::int32_t info = 0;
    TQNOP(&count, &info);
    if (log_line(module, LogLevel::debug, "tqnop(&result, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    // Returned unshifted, so the last valid phase index in Python is this number minus 1.
    return count_result(module, "tqnop", count);
}

const char tqinpc_doc[] =
    "tqinpc(str name, int indexp)\n\n"
    "Return the zero-based index of the constituent `name` within the phase `indexp` (zero-based).";

PyObject* tqinpc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"name", "indexp"};
    PyObject* values[2];
    std::int32_t p1[2];
    // The name comes first in Python, so slot 0 is skipped and the phase sits in p1[1]. For phase
    // 2 the core gets 3, and a constituent it finds at 1 is returned as 0.
    if (one_based_indexes({"tqinpc", kNames, 2, 2}, args, kwargs, values, p1, 0) < 0) return nullptr;
    OwnedRef name(encode_ascii(values[0]));
    if (!name) return nullptr;
    std::int32_t index = 0;
    std::int32_t info = 0;
    TQINPC(text_data(name.get()), text_length(name.get()), &p1[1], &index, &info);
    if (log_line(module, LogLevel::debug, "tqinpc(chr_name, %d, &result, &error)", p1[1]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return index_result(module, "tqinpc", index);
}

const char tqgnpc_doc[] =
    "tqgnpc(int indexp, int indexc)\n\n"
    "Return the name of constituent `indexc` of phase `indexp` (both zero-based).";

PyObject* tqgnpc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexc"};
    PyObject* values[2];
    std::int32_t pc1[2];
    if (one_based_indexes({"tqgnpc", kNames, 2, 2}, args, kwargs, values, pc1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "char result[25]") < 0) return nullptr;
    char field[kNameFieldWidth];
    std::int32_t info = 0;
    // pc1 follows the order of kNames, phase first and constituent second. Both are plain
    // integers, so swapping them would compile and ask for a different constituent.
    TQGNPC(&pc1[0], &pc1[1], field, kNameFieldWidth, &info);
    trim_field(field, kNameFieldWidth);
    if (log_line(module, LogLevel::debug, "tqgnpc(%d, %d, result, &error)", pc1[0], pc1[1]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return name_result(module, "tqgnpc", field);
}

const char tqpcis_doc[] =
    "tqpcis(int indexp, int indexc)\n\n"
    "Return whether constituent `indexc` of phase `indexp` (both zero-based) may be given an\n"
    "incoming amount.";

PyObject* tqpcis(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexc"};
    PyObject* values[2];
    std::int32_t pc1[2];
    if (one_based_indexes({"tqpcis", kNames, 2, 2}, args, kwargs, values, pc1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "int temp") < 0) return nullptr;
    std::int32_t permitted = 0;
    std::int32_t info = 0;
    TQPCIS(&pc1[0], &pc1[1], &permitted, &info);
    if (log_line(module, LogLevel::debug, "tqpcis(%d, %d, &temp, &error)", pc1[0], pc1[1]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    // Reduces the core's integer to a truth value: any nonzero answer counts as permitted. The log
    // line prints 1 or 0 from this bool, not the number the core returned.
    const bool result = permitted != 0;
    if (log_line(module, LogLevel::warning, "// (tqpcis) result = %d", result ? 1 : 0) < 0) return nullptr;
    return PyBool_FromLong(result);
}

const char tqnopc_doc[] =
    "tqnopc(int indexp)\n\n"
    "Return the number of constituents of the phase `indexp` (zero-based); 1 for a pure condensed phase.";

PyObject* tqnopc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp"};
    PyObject* values[1];
    std::int32_t p1[1];
    if (one_based_indexes({"tqnopc", kNames, 1, 1}, args, kwargs, values, p1) < 0) return nullptr;
    std::int32_t count = 0;
    std::int32_t info = 0;
    // The index belongs to the phase, while the answer is a count; only the first is shifted
    // between the two numberings.
    TQNOPC(&p1[0], &count, &info);
    if (log_line(module, LogLevel::debug, "tqnopc(%d, &result, &error)", p1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return count_result(module, "tqnopc", count);
}

const char tqstpc_doc[] =
    "tqstpc(int indexp, int indexc)\n\n"
    "Return (stoichiometry, molar mass) of constituent `indexc` of phase `indexp` (both zero-based):\n"
    "one float per system component, and the mass of one mole in the current amount unit.";

PyObject* tqstpc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexc"};
    PyObject* values[2];
    std::int32_t pc1[2];
    if (one_based_indexes({"tqstpc", kNames, 2, 2}, args, kwargs, values, pc1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "double mm") < 0 ||
        log_line(module, LogLevel::debug, "double stoich_array[72]") < 0)
        return nullptr;
    // Holds one value per system component, not per phase constituent, so its used length comes
    // from tqnosc and not from tqnopc.
    double stoichiometry[kStoichiometryValues] = {};
    double mass = 0.0;
    std::int32_t info = 0;
    TQSTPC(&pc1[0], &pc1[1], stoichiometry, &mass, &info);
    if (log_line(module, LogLevel::debug, "tqstpc(%d, %d, stoich_array, &mm, &error)", pc1[0], pc1[1]) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return stoichiometry_result(module, "tqstpc", stoichiometry, mass);
}

const char tqchar_doc[] =
    "tqchar(int indexp, int indexc)\n\n"
    "Return the electric charge of constituent `indexc` of phase `indexp` (both zero-based).";

PyObject* tqchar(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexc"};
    PyObject* values[2];
    std::int32_t pc1[2];
    if (one_based_indexes({"tqchar", kNames, 2, 2}, args, kwargs, values, pc1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "double result") < 0) return nullptr;
    double charge = 0.0;
    std::int32_t info = 0;
    TQCHAR(&pc1[0], &pc1[1], &charge, &info);
    if (log_line(module, LogLevel::debug, "tqchar(%d, %d, &result, &error)", pc1[0], pc1[1]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    // Asked first so that the text is only formatted when it will be logged. A negative answer is
    // an error and must not be treated as logging being off.
    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on != 0) {
        OwnedRef text(fixed_six(charge));
        // The test of text comes first, so the || keeps a failed conversion from reaching log_line
        // as a null string.
        if (!text || log_line(module, LogLevel::warning, "// (tqchar) result = %U", text.get()) < 0) return nullptr;
    }
    return PyFloat_FromDouble(charge);
}

const char tqinlc_doc[] =
    "tqinlc(str name, int indexp, int indexl)\n\n"
    "Return the zero-based index of the constituent `name` on sublattice `indexl` of phase `indexp`\n"
    "(both zero-based).";

PyObject* tqinlc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"name", "indexp", "indexl"};
    PyObject* values[3];
    std::int32_t pl1[3];
    // Slot 0 is the name and stays unset; pl1[1] is the phase and pl1[2] the sublattice. Arguments
    // ("X", 0, 1) reach the core as phase 1, sublattice 2.
    if (one_based_indexes({"tqinlc", kNames, 3, 3}, args, kwargs, values, pl1, 0) < 0) return nullptr;
    OwnedRef name(encode_ascii(values[0]));
    if (!name) return nullptr;
    std::int32_t index = 0;
    std::int32_t info = 0;
    TQINLC(text_data(name.get()), text_length(name.get()), &pl1[1], &pl1[2], &index, &info);
    if (log_line(module, LogLevel::debug, "tqinlc(chr_name, %d, %d, &result, &error)", pl1[1], pl1[2]) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return index_result(module, "tqinlc", index);
}

const char tqgnlc_doc[] =
    "tqgnlc(int indexp, int indexl, int indexc)\n\n"
    "Return the name of constituent `indexc` on sublattice `indexl` of phase `indexp` (all zero-based).";

PyObject* tqgnlc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexl", "indexc"};
    PyObject* values[3];
    std::int32_t plc1[3];
    // No str parameter here, so skip keeps its default of -1, which matches no position, and all
    // three numbers are shifted.
    if (one_based_indexes({"tqgnlc", kNames, 3, 3}, args, kwargs, values, plc1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "char result[25]") < 0) return nullptr;
    char field[kNameFieldWidth];
    std::int32_t info = 0;
    // The core takes phase, sublattice, constituent in the same order as Python: (0, 1, 2) arrives
    // as 1, 2, 3.
    TQGNLC(&plc1[0], &plc1[1], &plc1[2], field, kNameFieldWidth, &info);
    trim_field(field, kNameFieldWidth);
    if (log_line(module, LogLevel::debug, "tqgnlc(%d, %d, %d, result, &error)", plc1[0], plc1[1], plc1[2]) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return name_result(module, "tqgnlc", field);
}

const char tqnosl_doc[] =
    "tqnosl(int indexp)\n\n"
    "Return the number of sublattices of the phase `indexp` (zero-based).";

PyObject* tqnosl(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp"};
    PyObject* values[1];
    std::int32_t p1[1];
    if (one_based_indexes({"tqnosl", kNames, 1, 1}, args, kwargs, values, p1) < 0) return nullptr;
    std::int32_t count = 0;
    std::int32_t info = 0;
    TQNOSL(&p1[0], &count, &info);
    if (log_line(module, LogLevel::debug, "tqnosl(%d, &result, &error)", p1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    // The count is the upper bound for the indexl argument of tqinlc, tqgnlc and tqnolc: with 2
    // sublattices, Python uses 0 and 1.
    return count_result(module, "tqnosl", count);
}

const char tqnolc_doc[] =
    "tqnolc(int indexp, int indexl)\n\n"
    "Return the number of constituents on sublattice `indexl` of phase `indexp` (both zero-based).";

PyObject* tqnolc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexl"};
    PyObject* values[2];
    std::int32_t pl1[2];
    if (one_based_indexes({"tqnolc", kNames, 2, 2}, args, kwargs, values, pl1) < 0) return nullptr;
    std::int32_t count = 0;
    std::int32_t info = 0;
    // The count is for one sublattice of the phase, so both indexes are needed, whereas tqnopc
    // asks with the phase alone.
    TQNOLC(&pl1[0], &pl1[1], &count, &info);
    if (log_line(module, LogLevel::debug, "tqnolc(%d, %d, &result, &error)", pl1[0], pl1[1]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return count_result(module, "tqnolc", count);
}

}  // namespace qv::basic
