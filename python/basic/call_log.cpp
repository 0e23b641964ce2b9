// Switching the call log on and off: the file handler of the logger "quorvin" and the module flag.
#include "call_log.hpp"

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "module_state.hpp"
#include "owned_ref.hpp"

namespace qv::basic {
namespace {

// Turns the call log on and off by changing three things together: the handler attached to the
// logger, the logger's level, and the names in the module's dictionary that the logging helpers
// read. Switching on closes an old handler, opens and attaches the new one, sets the level and
// raises the flag last; switching off detaches and closes the handler, lifts the level out of
// reach and lowers the flag last. A step that fails returns at once with its exception, and the
// steps already done are not rolled back.
int set_module_name(PyObject* module, const char* name, PyObject* value)
{
    return PyDict_SetItemString(PyModule_GetDict(module), name, value);
}

// Detaches and closes the installed file handler, if any; the name keeps referring to it.
int close_file_handler(PyObject* module, PyObject* logger)
{
    PyObject* handler = module_name(module, "_quorvin_file_handler");
    if (handler == nullptr) return -1;
    const int installed = PyObject_IsTrue(handler);
    // None, which disable_logging stores, is false and returns 0, so having nothing to close
    // counts as success.
    if (installed <= 0) return installed;
    OwnedRef keep(Py_NewRef(handler));  // the namespace may drop it while the logger runs
    // Detached before it is closed, so that the logger does not hold a closed handler.
    OwnedRef removed(PyObject_CallMethod(logger, "removeHandler", "O", handler));
    if (!removed) return -1;
    OwnedRef closed(PyObject_CallMethod(handler, "close", nullptr));
    return closed ? 0 : -1;
}

}  // namespace

PyObject* logging_off_level(PyObject* logging)
{
    // One above CRITICAL, so no standard level passes while the log is off.
    OwnedRef critical(PyObject_GetAttrString(logging, "CRITICAL"));
    if (!critical) return nullptr;
    OwnedRef one(PyLong_FromLong(1));
    if (!one) return nullptr;
    // With the standard CRITICAL of 50 the result is 51.
    return PyNumber_Add(critical.get(), one.get());
}

const char enable_logging_doc[] =
    "enable_logging(filename='calls.log', level=logging.DEBUG)\n\n"
    "Log every core call to `filename` (UTF-8, appended): declarations and calls at DEBUG, results\n"
    "at WARNING. `level` is the logger level; WARNING keeps only the result lines. A handler\n"
    "already installed is closed first.";

PyObject* enable_logging(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"filename", "level"};
    PyObject* values[2];
    // The final 0 makes both arguments optional; one that was left out arrives as nullptr and gets
    // its default below.
    if (bind_arguments({"enable_logging", kNames, 2, 0}, args, kwargs, values) < 0) return nullptr;

    OwnedRef default_filename;
    PyObject* filename = values[0];
    if (filename == nullptr) {
        // Only this OwnedRef keeps the default name alive, so it is declared outside the block and
        // lasts until the function returns; filename merely borrows from it.
        default_filename = OwnedRef(PyUnicode_FromString("calls.log"));
        if (!default_filename) return nullptr;
        filename = default_filename.get();
    }
    PyObject* level = values[1] != nullptr ? values[1] : module_state(module)->default_log_level;

    PyObject* logger = module_name(module, "_quorvin_logger");
    PyObject* logging = module_name(module, "logging");
    if (logger == nullptr || logging == nullptr) return nullptr;
    // The old handler goes before the new one is opened, so calling this twice does not write each
    // line twice.
    if (close_file_handler(module, logger) < 0) return nullptr;

    OwnedRef handler_class(PyObject_GetAttrString(logging, "FileHandler"));
    if (!handler_class) return nullptr;
    OwnedRef positional(PyTuple_Pack(1, filename));
    // The encoding goes by keyword because mode stands between it and the file name; mode thus
    // keeps its default "a", which appends.
    OwnedRef keywords(Py_BuildValue("{s:s}", "encoding", "utf-8"));
    if (!positional || !keywords) return nullptr;
    OwnedRef handler(PyObject_Call(handler_class.get(), positional.get(), keywords.get()));
    if (!handler) return nullptr;
    // Stored before the remaining steps, so that if one of them fails, a later enable_logging or
    // disable_logging still finds this handler and closes it.
    if (set_module_name(module, "_quorvin_file_handler", handler.get()) < 0) return nullptr;

    // Lines hold the message alone, without time or level.
    OwnedRef formatter(PyObject_CallMethod(logging, "Formatter", "s", "%(message)s"));
    if (!formatter) return nullptr;
    OwnedRef formatted(PyObject_CallMethod(handler.get(), "setFormatter", "O", formatter.get()));
    if (!formatted) return nullptr;
    OwnedRef added(PyObject_CallMethod(logger, "addHandler", "O", handler.get()));
    if (!added) return nullptr;
    // setLevel rejects an unknown level with an exception, and the flag below is then not set.
    OwnedRef levelled(PyObject_CallMethod(logger, "setLevel", "O", level));
    if (!levelled) return nullptr;
    // Set last, so that on a first call no wrapper starts to build log lines before handler and
    // level are in place.
    if (set_module_name(module, "_logging_enabled", Py_True) < 0) return nullptr;
    Py_RETURN_NONE;
}

const char disable_logging_doc[] =
    "disable_logging()\n\n"
    "Stop the call log: the file handler is removed and closed, and no log text is built.";

// May be called while the log is already off: the handler part is skipped, and level and flag are
// set again to the same values.
PyObject* disable_logging(PyObject* module, PyObject*)
{
    PyObject* logger = module_name(module, "_quorvin_logger");
    PyObject* logging = module_name(module, "logging");
    if (logger == nullptr || logging == nullptr) return nullptr;
    PyObject* handler = module_name(module, "_quorvin_file_handler");
    if (handler == nullptr) return nullptr;
    const int installed = PyObject_IsTrue(handler);
    if (installed < 0) return nullptr;
    if (installed > 0) {
        if (close_file_handler(module, logger) < 0) return nullptr;
        // close_file_handler leaves the name bound to the closed handler; None keeps a later call
        // from closing it again.
        if (set_module_name(module, "_quorvin_file_handler", Py_None) < 0) return nullptr;
    }
    OwnedRef off_level(logging_off_level(logging));
    if (!off_level) return nullptr;
    // The flag stops only the lines of the wrappers; the level also holds back code that writes to
    // this logger directly.
    OwnedRef levelled(PyObject_CallMethod(logger, "setLevel", "O", off_level.get()));
    if (!levelled) return nullptr;
    if (set_module_name(module, "_logging_enabled", Py_False) < 0) return nullptr;
    Py_RETURN_NONE;
}

}  // namespace qv::basic
