// Wrappers of initialisation, banner and version, capacities, I/O units, files and units of measure.
#include "settings_wrappers.hpp"

#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "error_messages.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"

namespace qv::basic {
namespace {

// The option keyword of a member of `enumeration`, after the member test.
PyObject* option_keyword(PyObject* module, PyObject* option, const char* enumeration)
{
    // Both failure paths give nullptr, which the callers hand straight back to Python. The result
    // is a new reference: tqconf, tqgio, tqcio, tqwstr and tqgsu put it in an OwnedRef and keep it
    // until the core call has read its bytes.
    if (require_member(module, option, enumeration) < 0) return nullptr;
    return member_keyword(option);
}

// The text of pathlib.Path(file_path) (as str) and its ASCII bytes.
int path_text(PyObject* module, PyObject* file_path, OwnedRef* text, OwnedRef* bytes)
{
    // Kept as a raw pointer and not released in this function, like the other results of
    // module_name.
    PyObject* path_class = module_name(module, "Path");
    if (path_class == nullptr) return -1;
    // Going through Path lets str and path objects share one route and normalises the text:
    // "data//a.dat" reaches the core as "data/a.dat". An argument that Path does not accept fails
    // here with Path's own exception.
    OwnedRef path(PyObject_CallOneArg(path_class, file_path));
    if (!path) return -1;
    *text = OwnedRef(PyObject_Str(path.get()));
    if (!*text) return -1;
    // Tested before encoding because NUL is a valid ASCII character: the encoder below would let
    // it through.
    if (check_no_nul(text->get(), "file_path") < 0) return -1;
    *bytes = OwnedRef(PyUnicode_AsASCIIString(text->get()));
    // A character outside ASCII has made the encoder raise UnicodeEncodeError, so the file name
    // never reaches the core. `text` is already filled in that case, and its owner in open_file
    // releases it.
    return *bytes ? 0 : -1;
}

using CountRoutine = void (*)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                              int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);

// Shared body of tqsize and tqused, which differ only in the name logged and the core routine
// passed in. That routine must fill eleven counts and then the error number, in the order of
// CountRoutine.
PyObject* eleven_counts(PyObject* module, const char* name, CountRoutine routine)
{
    if (log_line(module, LogLevel::debug, "int a, b, c, d, e, f, g, h, i, j, k") < 0) return nullptr;
    // Starting from zero means a count that the routine leaves untouched reads as 0 and not as an
    // indeterminate value.
    std::int32_t v[11] = {};
    std::int32_t info = 0;
    routine(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &info);
    // Logged before info is tested, so a call the core refuses still shows in the log. The other
    // wrappers keep the same order: core call, call line, error test, result.
    if (log_line(module, LogLevel::debug, "%s(&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k, &error)", name) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    // Reached only when info is 0. Calls are logged at debug and results at warning, so the two
    // can be filtered apart.
    if (log_line(module, LogLevel::warning,
                 "// (%s) a, b, c, d, e, f, g, h, i, j, k = %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d ", name,
                 v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]) < 0)
        return nullptr;
    // The tuple keeps the argument order of the routine: v[0] is a and v[10] is k. The format
    // needs exactly one i per value, so a twelfth count would mean changing the array, the call,
    // the log formats and this string together.
    return Py_BuildValue("(iiiiiiiiiii)", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
}

using OpenRoutine = void (*)(const char*, int64_t, const int32_t*, int32_t*);

// Shared body of tqopen and tqopna; `name` serves the binding errors and the log, `routine` does
// the opening. The unit is converted before the path is looked at, so a call with both wrong
// reports the unit.
PyObject* open_file(PyObject* module, PyObject* args, PyObject* kwargs, const char* name, OpenRoutine routine)
{
    static const char* const kNames[] = {"file_path", "unit"};
    PyObject* values[2];
    if (bind_arguments({name, kNames, 2, 2}, args, kwargs, values) < 0) return nullptr;
    std::int32_t unit = 0;
    if (to_int32(values[1], &unit) < 0) return nullptr;
    OwnedRef text;
    OwnedRef bytes;
    if (path_text(module, values[0], &text, &bytes) < 0) return nullptr;
    std::int32_t info = 0;
    // The core gets the ASCII bytes with their length, while the log line below shows the str.
    // `bytes` owns the buffer and has to outlive this call.
    routine(text_data(bytes.get()), text_length(bytes.get()), &unit, &info);
    if (log_line(module, LogLevel::debug, "%s(%U, %d, &error)", name, text.get(), unit) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

// Per quantity, the enumeration of its units and the member of Quantity that selects it.
struct QuantityUnits {
    const char* quantity;     // member of Quantity
    const char* enumeration;  // its unit enumeration
};

// The first string of a pair must be an attribute of Quantity: a misspelt one makes
// unit_enumeration fail for any option whose search gets that far. The second must be a name that
// module_name can find.
constexpr QuantityUnits kQuantityUnits[] = {
    {"Pressure", "PressureUnit"},       {"Volume", "VolumeUnit"}, {"Temperature", "TemperatureUnit"},
    {"Energy", "EnergyUnit"},           {"Amount", "AmountUnit"},
};

// The name of the unit enumeration of `option`, a member of Quantity; nullptr (and no error) for
// a member without one.
int unit_enumeration(PyObject* module, PyObject* option, const char** enumeration)
{
    PyObject* quantity = module_name(module, "Quantity");
    if (quantity == nullptr) return -1;
    *enumeration = nullptr;
    // Pairs are tried in order with Python equality. For Volume, the Pressure pair compares
    // unequal, the second pair matches and "VolumeUnit" is stored. A comparison that raises is
    // passed on as -1 and is not taken for "not equal".
    for (const QuantityUnits& entry : kQuantityUnits) {
        OwnedRef member(PyObject_GetAttrString(quantity, entry.quantity));
        if (!member) return -1;
        const int equal = PyObject_RichCompareBool(option, member.get(), Py_EQ);
        if (equal < 0) return -1;
        if (equal > 0) {
            *enumeration = entry.enumeration;
            return 0;
        }
    }
    // Success with *enumeration still nullptr. Callers must test the pointer as well as the return
    // value: tqgsu then returns None, and tqcsu skips the check of the unit's type.
    return 0;
}

}  // namespace

const char tqini_doc[] =
    "tqini()\n\n"
    "Initialise the core (units, I/O settings and limits to their defaults, no data-file) and set\n"
    "the ERROR unit to 0, so that the core keeps its messages for the exceptions instead of printing them.";

// Makes two core calls that share one info. The first is tested before the second can overwrite
// it, so a failed initialisation is raised and the ERROR unit is not touched.
PyObject* tqini(PyObject* module, PyObject*)
{
    std::int32_t info = 0;
    TQINI(&info);
    if (log_line(module, LogLevel::debug, "tqini(&error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);

    static constexpr char kError[] = "ERROR";
    const std::int32_t unit = 0;
    // Has to follow TQINI, which puts the I/O settings back to their defaults and would undo this
    // one. The length leaves out the terminating NUL: sizeof kError is 6, so 5 is passed.
    TQCIO(kError, sizeof kError - 1, &unit, &info);
    if (log_line(module, LogLevel::debug, "tqcio('ERROR', 0, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqcprt_doc[] =
    "tqcprt()\n\n"
    "Return the core's three-line banner, joined by line feeds. Before tqini the core refuses\n"
    "and the text is that of error 101; no exception is raised either way.";

PyObject* tqcprt(PyObject* module, PyObject*)
{
    std::int32_t info = 0;
    TQCPRT(&info);
    if (log_line(module, LogLevel::debug, "tqcprt(&error)") < 0) return nullptr;
    // Here info is deliberately left untested: the text is fetched the same way whether the core
    // produced the banner or refused, which is why this wrapper raises no error for a refusal.
    return get_error_message(module, -1, "\n");
}

const char tqvers_doc[] =
    "tqvers()\n\n"
    "Return the version number of the core (int).";

PyObject* tqvers(PyObject* module, PyObject*)
{
    std::int32_t version = 0;
    std::int32_t info = 0;
    TQVERS(&version, &info);
    if (log_line(module, LogLevel::debug, "tqvers(&result, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    if (log_line(module, LogLevel::warning, "// (tqvers) result = %d ", version) < 0) return nullptr;
    return PyLong_FromLong(version);
}

const char tqconf_doc[] =
    "tqconf(option, int valuea=-1, int valueb=-1, int valuec=-1)\n\n"
    "Set a calculation option. ConfigurationOption E marks system component valuea (zero-based)\n"
    "as an electron component, or every electron component when valuea is omitted; S switches the\n"
    "calculation of stream properties on (valuea not 0) or off. valueb and valuec are not used.";

PyObject* tqconf(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "valuea", "valueb", "valuec"};
    PyObject* values[4];
    // The two numbers are how many names there are and how many must be given: here 4 and 1, so
    // only `option` is required. `values` needs one slot per name.
    if (bind_arguments({"tqconf", kNames, 4, 1}, args, kwargs, values) < 0) return nullptr;
    std::int32_t numbers[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        // An omitted optional argument is a nullptr slot and keeps its default of -1. Slot i + 1
        // is used because slot 0 holds the option.
        if (values[i + 1] != nullptr && to_int32(values[i + 1], &numbers[i]) < 0) return nullptr;
    }
    OwnedRef option(option_keyword(module, values[0], "ConfigurationOption"));
    if (!option) return nullptr;
    if (log_line(module, LogLevel::debug, "char* opt") < 0) return nullptr;

    // For E, valuea is a zero-based component index; an omitted one arrives as 0 (all of them).
    PyObject* options = module_name(module, "ConfigurationOption");
    if (options == nullptr) return nullptr;
    OwnedRef electron(PyObject_GetAttrString(options, "E"));
    if (!electron) return nullptr;
    // Compares the member the caller passed, not its keyword text. The answer matters because only
    // E takes an index; for other options valuea goes to the core unchanged, as with the on/off
    // value of S.
    const int is_electron = PyObject_RichCompareBool(values[0], electron.get(), Py_EQ);
    if (is_electron < 0) return nullptr;
    std::int32_t a = numbers[0];
    // The sum is done unsigned because adding 1 to the largest int32 would be undefined in signed
    // arithmetic. Component 0 becomes 1, and the default -1 converts to 4294967295, which wraps to
    // 0.
    if (is_electron > 0) a = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + 1u);

    std::int32_t info = 0;
    TQCONF(text_data(option.get()), text_length(option.get()), &a, &numbers[1], &numbers[2], &info);
    // Shows `a` as the core received it, so for E the logged number is one higher than the valuea
    // given in Python.
    if (log_line(module, LogLevel::debug, "tqconf(opt, %d, %d, %d, &error)", a, numbers[1], numbers[2]) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqsize_doc[] =
    "tqsize()\n\n"
    "Return the capacities of the core as a tuple of 11 ints (a to k): constituents, system\n"
    "components, mixture phases, excess Gibbs-energy and magnetic coefficients of a phase,\n"
    "sublattices of a phase, constituents of a sublattice, oxide constituents, Gibbs-energy\n"
    "equations of a constituent, such equations in the system, constituents with P,T-dependent volumes.";

PyObject* tqsize(PyObject* module, PyObject*) { return eleven_counts(module, "tqsize", TQSIZE); }

const char tqused_doc[] =
    "tqused()\n\n"
    "Return the same 11 quantities as tqsize (a to k) for the loaded system.";

// Uses the same body as tqsize, so position n of this tuple can be compared directly with position
// n of the capacities.
PyObject* tqused(PyObject* module, PyObject*) { return eleven_counts(module, "tqused", TQUSED); }

const char tqgio_doc[] =
    "tqgio(option)\n\n"
    "Return the unit number of an IoOption (FILE, ERROR, LIST, PLOT), or the message language\n"
    "(1 English, 2 German, 3 French, 4 Swedish, 5 Finnish) for LANGUAGE.";

PyObject* tqgio(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option"};
    PyObject* values[1];
    if (bind_arguments({"tqgio", kNames, 1, 1}, args, kwargs, values) < 0) return nullptr;
    OwnedRef option(option_keyword(module, values[0], "IoOption"));
    if (!option) return nullptr;
    std::int32_t value = 0;
    std::int32_t info = 0;
    // `value` carries either a unit number or a language code, depending on the option; the
    // wrapper passes both on as a plain int without telling them apart.
    TQGIO(text_data(option.get()), text_length(option.get()), &value, &info);
    if (log_line(module, LogLevel::debug, "tqgio(opt, &result, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    if (log_line(module, LogLevel::warning, "// (tqgio) result = %d", value) < 0) return nullptr;
    return PyLong_FromLong(value);
}

const char tqcio_doc[] =
    "tqcio(option, int ival)\n\n"
    "Set the unit number of an IoOption, or the message language for LANGUAGE. Units 11 to 19 are\n"
    "refused (error 105), languages outside 1 to 5 too (error 106).";

PyObject* tqcio(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "ival"};
    PyObject* values[2];
    if (bind_arguments({"tqcio", kNames, 2, 2}, args, kwargs, values) < 0) return nullptr;
    std::int32_t value = 0;
    // Only the conversion to 32 bits is checked here. Whether the number suits the option is left
    // to the core, whose refusal comes back through info. Converting first also means a bad ival
    // is reported before a bad option.
    if (to_int32(values[1], &value) < 0) return nullptr;
    OwnedRef option(option_keyword(module, values[0], "IoOption"));
    if (!option) return nullptr;
    if (log_line(module, LogLevel::debug, "char* opt = %s", text_data(option.get())) < 0) return nullptr;
    std::int32_t info = 0;
    TQCIO(text_data(option.get()), text_length(option.get()), &value, &info);
    if (log_line(module, LogLevel::debug, "tqcio(opt, %d, &error)", value) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqopen_doc[] =
    "tqopen(file_path, int unit)\n\n"
    "Open a file (str or path object, ASCII) on a unit; it is created when it does not exist.";

PyObject* tqopen(PyObject* module, PyObject* args, PyObject* kwargs)
{
    return open_file(module, args, kwargs, "tqopen", TQOPEN);
}

const char tqwstr_doc[] =
    "tqwstr(option, str text)\n\n"
    "Write a line of text (ASCII) to the unit of IoOption LIST or ERROR.";

PyObject* tqwstr(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "text"};
    PyObject* values[2];
    if (bind_arguments({"tqwstr", kNames, 2, 2}, args, kwargs, values) < 0) return nullptr;
    // The type of `text` is tested before the option, but its characters only after it: a non-str
    // text is reported ahead of a wrong option, a non-ASCII one behind it.
    if (check_str(values[1], "text") < 0) return nullptr;
    OwnedRef option(option_keyword(module, values[0], "IoOption"));
    if (!option) return nullptr;
    OwnedRef text(encode_ascii(values[1]));
    if (!text) return nullptr;
    std::int32_t info = 0;
    // Both strings go with explicit lengths, and their OwnedRefs must stay alive until the core
    // returns.
    TQWSTR(text_data(option.get()), text_length(option.get()), text_data(text.get()), text_length(text.get()), &info);
    if (log_line(module, LogLevel::debug, "tqwstr(opt, c_text, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqopna_doc[] =
    "tqopna(file_path, int unit)\n\n"
    "Open an existing ASCII data-file (str or path object, ASCII) for reading on a unit.";

PyObject* tqopna(PyObject* module, PyObject* args, PyObject* kwargs)
{
    return open_file(module, args, kwargs, "tqopna", TQOPNA);
}

const char tqclos_doc[] =
    "tqclos(int unit)\n\n"
    "Close the file open on a unit.";

PyObject* tqclos(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"unit"};
    PyObject* values[1];
    if (bind_arguments({"tqclos", kNames, 1, 1}, args, kwargs, values) < 0) return nullptr;
    std::int32_t unit = 0;
    if (to_int32(values[0], &unit) < 0) return nullptr;
    std::int32_t info = 0;
    // The wrapper keeps no record of open units, so a number that the core will not close is
    // reported only through info.
    TQCLOS(&unit, &info);
    if (log_line(module, LogLevel::debug, "tqclos(%d, &error)", unit) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqgsu_doc[] =
    "tqgsu(option)\n\n"
    "Return the current unit of a Quantity as a member of its unit enumeration (PressureUnit,\n"
    "VolumeUnit, TemperatureUnit, EnergyUnit, AmountUnit).";

PyObject* tqgsu(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option"};
    PyObject* values[1];
    if (bind_arguments({"tqgsu", kNames, 1, 1}, args, kwargs, values) < 0) return nullptr;
    OwnedRef option(option_keyword(module, values[0], "Quantity"));
    if (!option) return nullptr;
    char field[kNameFieldWidth];
    std::int32_t info = 0;
    TQGSU(text_data(option.get()), text_length(option.get()), field, kNameFieldWidth, &info);
    // Must come before the conversion below: tounicode is given no length, so the end of the text
    // has to be marked in the field itself.
    trim_field(field, kNameFieldWidth);
    if (log_line(module, LogLevel::debug, "tqgsu(opt, result_str, &error) // option = %s", text_data(option.get())) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    OwnedRef text(tounicode(field));
    if (!text) return nullptr;
    if (log_line(module, LogLevel::warning, "// (tqgsu) result = %U", text.get()) < 0) return nullptr;

    const char* enumeration = nullptr;
    if (unit_enumeration(module, values[0], &enumeration) < 0) return nullptr;
    // A quantity without a unit enumeration gives None, although the core has answered and its
    // text has been logged.
    if (enumeration == nullptr) Py_RETURN_NONE;
    PyObject* units = module_name(module, enumeration);
    if (units == nullptr) return nullptr;
    // Equivalent to enumeration[text] in Python, so the core's unit text has to be spelt like the
    // member name. If the lookup fails, its exception is what the caller sees.
    return PyObject_GetItem(units, text.get());
}

const char tqcsu_doc[] =
    "tqcsu(option, unit)\n\n"
    "Make `unit`, a member of the unit enumeration of the Quantity `option`, the current unit of\n"
    "that quantity for every later value.";

PyObject* tqcsu(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "unit"};
    PyObject* values[2];
    if (bind_arguments({"tqcsu", kNames, 2, 2}, args, kwargs, values) < 0) return nullptr;
    if (require_member(module, values[0], "Quantity") < 0) return nullptr;
    const char* enumeration = nullptr;
    if (unit_enumeration(module, values[0], &enumeration) < 0) return nullptr;
    // Ties the unit to the chosen quantity: with Pressure, a VolumeUnit member is refused here,
    // before anything is sent to the core.
    if (enumeration != nullptr && require_member(module, values[1], enumeration) < 0) return nullptr;
    // Calls member_keyword directly, since membership in Quantity was already tested above and
    // option_keyword would test it again.
    OwnedRef option(member_keyword(values[0]));
    if (!option) return nullptr;
    OwnedRef unit(member_keyword(values[1]));
    if (!unit) return nullptr;
    std::int32_t info = 0;
    // Both keywords are ready by now, so a conversion failure cannot leave the core's unit
    // changed.
    TQCSU(text_data(option.get()), text_length(option.get()), text_data(unit.get()), text_length(unit.get()), &info);
    if (log_line(module, LogLevel::debug, "tqcsu(opt, unt, &error) // option = %s, unit = %s", text_data(option.get()),
                 text_data(unit.get())) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

}  // namespace qv::basic
