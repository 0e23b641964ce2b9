// The shared steps of every wrapper: namespace lookups, option tests, log lines, error conversion.
#include "call_frame.hpp"

#include <cstdarg>
#include <cstring>

#include "error_messages.hpp"
#include "owned_ref.hpp"

namespace qv::basic {
namespace {

// Gives the wrappers their common way of failing and logging: a helper that fails leaves a Python
// exception set and returns nullptr or -1, which the caller passes straight on. Names are fetched
// from the module's dictionary at each use as borrowed references, while objects made here are
// held in OwnedRef until they are returned or dropped. A log line passes through the flag test
// before any text is built or the logger is looked up. A core status becomes an exception in two
// steps, first its message and number, then the instance that is recorded and raised.
struct EnumerationMessage {
    const char* enumeration;
    const char* message;
};

// The TypeError texts of the option tests; the unit texts have no final period.
constexpr EnumerationMessage kEnumerationMessages[] = {
    {"ConditionVariable", "Invalid option type. ConditionVariable expected."},
    {"ConfigurationOption", "Invalid option type. ConfigurationOption expected."},
    {"FunctionData", "Invalid option type. FunctionData expected."},
    {"FunctionSumVariable", "Invalid option type. FunctionSumVariable expected."},
    {"InteractionVariable", "Invalid option type. InteractionVariable expected."},
    {"IoOption", "Invalid option type. IoOption expected."},
    {"LimitVariable", "Invalid option type. LimitVariable expected."},
    {"PhaseConstituentData", "Invalid option type. PhaseConstituentData expected."},
    {"PhaseConstituentVariable", "Invalid option type. PhaseConstituentVariable expected."},
    {"Quantity", "Invalid option type. Quantity expected."},
    {"ResultVariable", "Invalid option type. ResultVariable expected."},
    {"StreamVariable", "Invalid option type. StreamVariable expected."},
    {"TargetVariable", "Invalid option type. TargetVariable expected."},
    {"PhaseMapVariable", "Invalid option type. PhaseMapVariable expected."},
    {"Status", "Invalid status type. Status expected."},
    {"PressureUnit", "Invalid unit type. PressureUnit expected"},
    {"VolumeUnit", "Invalid unit type. VolumeUnit expected"},
    {"TemperatureUnit", "Invalid unit type. TemperatureUnit expected"},
    {"EnergyUnit", "Invalid unit type. EnergyUnit expected"},
    {"AmountUnit", "Invalid unit type. AmountUnit expected"},
};

// Linear search by exact, case-sensitive name; the returned text is a literal, so the caller never
// frees it.
const char* enumeration_message(const char* enumeration)
{
    for (const EnumerationMessage& entry : kEnumerationMessages) {
        if (std::strcmp(entry.enumeration, enumeration) == 0) return entry.message;
    }
    // Reached by an enumeration without a row in the table, which still gets a TypeError, only
    // with a general text.
    return "Invalid option type.";
}

}  // namespace

PyObject* module_name(PyObject* module, const char* name)
{
    PyObject* object = PyDict_GetItemString(PyModule_GetDict(module), name);  // borrowed
    // An exception that is already set is kept; NameError is raised only for a name that is
    // plainly absent.
    if (object == nullptr && !PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
    return object;
}

int logging_on(PyObject* module)
{
    PyObject* flag = module_name(module, "_logging_enabled");
    // PyObject_IsTrue gives 1, 0 or -1, so any truthy object bound to the flag switches logging
    // on.
    return flag == nullptr ? -1 : PyObject_IsTrue(flag);
}

int log_text(PyObject* module, LogLevel level, PyObject* text)
{
    const int on = logging_on(module);
    // Off (0) and error (-1) both leave here, before the logger is looked up, so a missing logger
    // matters only while logging is on.
    if (on <= 0) return on;
    PyObject* logger = module_name(module, "_quorvin_logger");
    if (logger == nullptr) return -1;
    // The level picks the logger method by name, which leaves the logger's own level to decide
    // whether the line is written.
    OwnedRef method(PyUnicode_FromString(level == LogLevel::debug ? "debug" : "warning"));
    if (!method) return -1;
    OwnedRef result(PyObject_CallMethodOneArg(logger, method.get(), text));
    return result ? 0 : -1;
}

int log_line(PyObject* module, LogLevel level, const char* format, ...)
{
    const int on = logging_on(module);
    if (on <= 0) return on;
    va_list values;
    va_start(values, format);
    OwnedRef text(PyUnicode_FromFormatV(format, values));
    // va_end must run before the null test below, since every va_start needs its va_end on the
    // failing path too.
    va_end(values);
    if (!text) return -1;
    // log_text tests the flag a second time, because it is also an entry point of its own.
    return log_text(module, level, text.get());
}

int require_member(PyObject* module, PyObject* object, const char* enumeration)
{
    PyObject* type = module_name(module, enumeration);
    if (type == nullptr) return -1;
    // PyObject_IsInstance returns -1 with its own exception set, for example when the name is
    // bound to something that is not a class; that must not be reported as a wrong option.
    const int member = PyObject_IsInstance(object, type);
    if (member < 0) return -1;
    if (member == 0) {
        PyErr_SetString(PyExc_TypeError, enumeration_message(enumeration));
        return -1;
    }
    return 0;
}

PyObject* member_keyword(PyObject* member)
{
    OwnedRef name(PyObject_GetAttrString(member, "name"));
    if (!name) return nullptr;
    if (!PyUnicode_Check(name.get())) {
        PyErr_Format(PyExc_TypeError, "member name must be str, not %.200s", Py_TYPE(name.get())->tp_name);
        return nullptr;
    }
    // A name with characters outside ASCII raises UnicodeEncodeError here, so the core never
    // receives it.
    return PyUnicode_AsASCIIString(name.get());
}

PyObject* raise_numbered_error(PyObject* module, PyObject* number, PyObject* message)
{
    PyObject* error_class = module_name(module, "QuorvinError");
    if (error_class == nullptr) return nullptr;
    OwnedRef error(PyObject_CallFunctionObjArgs(error_class, number, message, nullptr));
    if (!error) return nullptr;
    // The class is looked up by name and may have been rebound to any callable, so the result is
    // checked before it is used as an exception.
    if (!PyExceptionInstance_Check(error.get())) {
        PyErr_SetString(PyExc_TypeError, "exceptions must derive from BaseException");
        return nullptr;
    }
    // Only an error raised here is the last core error that get_error_info_dict reports; a class
    // put in its place without the record keeps none.
    OwnedRef record(PyObject_GetAttrString(error_class, "_record_core_error"));
    if (!record) {
        // Only a missing attribute is tolerated; any other failure of the lookup is passed on. The
        // cleared error must not stay pending during the calls that follow.
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return nullptr;
        PyErr_Clear();
    }
    // Recording comes before raising, because Python code must not be called with an exception
    // pending. If the recorder fails, its exception is the one the caller sees.
    if (record && !OwnedRef(PyObject_CallFunctionObjArgs(record.get(), number, message, nullptr))) return nullptr;
    // The type is taken from the instance, which need not be of the class that was called.
    // PyErr_SetObject takes its own references, so the OwnedRef may release the instance
    // afterwards.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error.get());
    return nullptr;
}

PyObject* raise_core_error(PyObject* module, std::int32_t status)
{
    OwnedRef message(get_error_message(module, status, " "));
    // When the message cannot be built, that failure is raised in place of the core error.
    if (!message) return nullptr;
    OwnedRef number(PyLong_FromLong(status));
    if (!number) return nullptr;
    return raise_numbered_error(module, number.get(), message.get());
}

void trim_field(char* field, std::size_t width)
{
    if (width == 0) return;
    // The last byte is given up for the terminator whatever it held. With width 6, "AB   X" first
    // becomes "AB" and three blanks, then the loop clears indexes 4, 3 and 2 and stops at 'B',
    // leaving "AB".
    field[width - 1] = '\0';
    // The test comes before the decrement, so the unsigned index starts at width - 2 and ends
    // after 0 without wrapping; for width 1 the body never runs. A field of blanks alone becomes
    // empty.
    for (std::size_t i = width - 1; i-- > 0;) {
        if (field[i] != ' ') break;
        field[i] = '\0';
    }
}

PyObject* tounicode(const char* text)
{
    const std::size_t length = std::strlen(text);
    if (length == 0) return PyUnicode_New(0, 0);
    // Strict mode raises UnicodeDecodeError on malformed bytes instead of replacing them.
    return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(length), "strict");
}

}  // namespace qv::basic
