// The module quorvinvesk.basic: what importing it binds, in order, and its functions in their order.
//
// The core routines are bound by the loader (the module links libqv_py_x64 through an $ORIGIN run
// path); importing the module calls none of them, so the core stays uninitialised until tqini.
#include "calculation_wrappers.hpp"
#include "call_log.hpp"
#include "condition_wrappers.hpp"
#include "console_capture.hpp"
#include "constituent_result_wrappers.hpp"
#include "error_messages.hpp"
#include "excess_parameter_wrappers.hpp"
#include "function_data_wrappers.hpp"
#include "module_state.hpp"
#include "owned_ref.hpp"
#include "result_limit_wrappers.hpp"
#include "result_retrieval.hpp"
#include "settings_wrappers.hpp"
#include "status_wrappers.hpp"
#include "stream_wrappers.hpp"
#include "system_wrappers.hpp"
#include "target_limit_wrappers.hpp"
#include "thermochemical_data_wrappers.hpp"

namespace qv::basic {
namespace {

// The names imported from quorvinvesk.core, in their order.
constexpr const char* kCoreNames[] = {
    "QuorvinError",      "Status",         "SolutionModel",    "ConfigurationOption",
    "IoOption",          "Quantity",       "PressureUnit",     "VolumeUnit",
    "TemperatureUnit",   "EnergyUnit",     "AmountUnit",       "ConditionVariable",
    "TargetVariable",    "PhaseMapVariable", "ResultVariable", "PhaseConstituentVariable",
    "StreamVariable",    "PhaseConstituentData", "InteractionVariable", "LimitVariable",
    "FunctionData",      "FunctionSumVariable",
};

// The interpreter stores each wrapper as a two-parameter PyCFunction and converts the pointer back
// according to the flags in the table. Flags and signature must therefore agree: tqnfct takes
// (module, unused) and goes with METH_NOARGS, tqgfct takes (module, args, kwargs) and goes with
// kWithArguments. The template accepts either signature, so the compiler does not catch a
// mismatched pair.
template <class Function>
PyCFunction as_cfunction(Function function)
{
    // The step through void (*)() keeps compilers from warning about a cast between incompatible
    // function types, which a direct cast of a three-parameter wrapper can cause.
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// With these flags the interpreter passes the positional tuple and, when the caller wrote
// keywords, a dict; without keywords kwargs is null.
constexpr int kWithArguments = METH_VARARGS | METH_KEYWORDS;

// In the order of definition; a wrapper whose core routine does not exist yet has no entry.
PyMethodDef module_functions[] = {
    {"enable_logging", as_cfunction(enable_logging), kWithArguments, enable_logging_doc},
    {"disable_logging", as_cfunction(disable_logging), METH_NOARGS, disable_logging_doc},
    {"tqini", as_cfunction(tqini), METH_NOARGS, tqini_doc},
    {"tqcprt", as_cfunction(tqcprt), METH_NOARGS, tqcprt_doc},
    {"tqvers", as_cfunction(tqvers), METH_NOARGS, tqvers_doc},
    {"tqconf", as_cfunction(tqconf), kWithArguments, tqconf_doc},
    {"tqsize", as_cfunction(tqsize), METH_NOARGS, tqsize_doc},
    {"tqused", as_cfunction(tqused), METH_NOARGS, tqused_doc},
    {"tqgio", as_cfunction(tqgio), kWithArguments, tqgio_doc},
    {"tqcio", as_cfunction(tqcio), kWithArguments, tqcio_doc},
    {"tqrfil", as_cfunction(tqrfil), METH_NOARGS, tqrfil_doc},
    {"tqopen", as_cfunction(tqopen), kWithArguments, tqopen_doc},
    {"tqwstr", as_cfunction(tqwstr), kWithArguments, tqwstr_doc},
    {"tqopna", as_cfunction(tqopna), kWithArguments, tqopna_doc},
    {"tqclos", as_cfunction(tqclos), kWithArguments, tqclos_doc},
    {"tqgsu", as_cfunction(tqgsu), kWithArguments, tqgsu_doc},
    {"tqcsu", as_cfunction(tqcsu), kWithArguments, tqcsu_doc},
    {"tqinsc", as_cfunction(tqinsc), kWithArguments, tqinsc_doc},
    {"tqgnsc", as_cfunction(tqgnsc), kWithArguments, tqgnsc_doc},
    {"tqcnsc", as_cfunction(tqcnsc), kWithArguments, tqcnsc_doc},
    {"tqnosc", as_cfunction(tqnosc), METH_NOARGS, tqnosc_doc},
    {"tqstsc", as_cfunction(tqstsc), kWithArguments, tqstsc_doc},
    {"tqinp", as_cfunction(tqinp), kWithArguments, tqinp_doc},
    {"tqgnp", as_cfunction(tqgnp), kWithArguments, tqgnp_doc},
    {"tqmodl", as_cfunction(tqmodl), kWithArguments, tqmodl_doc},
    {"tqnop", as_cfunction(tqnop), METH_NOARGS, tqnop_doc},
    {"tqinpc", as_cfunction(tqinpc), kWithArguments, tqinpc_doc},
    {"tqgnpc", as_cfunction(tqgnpc), kWithArguments, tqgnpc_doc},
    {"tqpcis", as_cfunction(tqpcis), kWithArguments, tqpcis_doc},
    {"tqnopc", as_cfunction(tqnopc), kWithArguments, tqnopc_doc},
    {"tqstpc", as_cfunction(tqstpc), kWithArguments, tqstpc_doc},
    {"tqchar", as_cfunction(tqchar), kWithArguments, tqchar_doc},
    {"tqinlc", as_cfunction(tqinlc), kWithArguments, tqinlc_doc},
    {"tqgnlc", as_cfunction(tqgnlc), kWithArguments, tqgnlc_doc},
    {"tqnosl", as_cfunction(tqnosl), kWithArguments, tqnosl_doc},
    {"tqnolc", as_cfunction(tqnolc), kWithArguments, tqnolc_doc},
    {"tqgsp", as_cfunction(tqgsp), kWithArguments, tqgsp_doc},
    {"tqcsp", as_cfunction(tqcsp), kWithArguments, tqcsp_doc},
    {"tqgspc", as_cfunction(tqgspc), kWithArguments, tqgspc_doc},
    {"tqcspc", as_cfunction(tqcspc), kWithArguments, tqcspc_doc},
    {"tqsetc", as_cfunction(tqsetc), kWithArguments, tqsetc_doc},
    {"tqremc", as_cfunction(tqremc), kWithArguments, tqremc_doc},
    {"tqsttp", as_cfunction(tqsttp), kWithArguments, tqsttp_doc},
    {"tqstca", as_cfunction(tqstca), kWithArguments, tqstca_doc},
    {"tqstec", as_cfunction(tqstec), kWithArguments, tqstec_doc},
    {"tqstrm", as_cfunction(tqstrm), kWithArguments, tqstrm_doc},
    {"capture_qv_stdout", as_cfunction(capture_qv_stdout), kWithArguments, capture_qv_stdout_doc},
    {"tqce", as_cfunction(tqce), kWithArguments, tqce_doc},
    {"tqcel", as_cfunction(tqcel), kWithArguments, tqcel_doc},
    {"tqcen", as_cfunction(tqcen), kWithArguments, tqcen_doc},
    {"tqcenl", as_cfunction(tqcenl), kWithArguments, tqcenl_doc},
    {"tqmap", as_cfunction(tqmap), kWithArguments, tqmap_doc},
    {"tqmapl", as_cfunction(tqmapl), kWithArguments, tqmapl_doc},
    {"tqclim", as_cfunction(tqclim), kWithArguments, tqclim_doc},
    {"tqshow", as_cfunction(tqshow), METH_NOARGS, tqshow_doc},
    {"tqgetr", as_cfunction(tqgetr), kWithArguments, tqgetr_doc},
    {"tqgdpc", as_cfunction(tqgdpc), kWithArguments, tqgdpc_doc},
    {"tqstxp", as_cfunction(tqstxp), kWithArguments, tqstxp_doc},
    {"tqgtlc", as_cfunction(tqgtlc), kWithArguments, tqgtlc_doc},
    {"devuri", as_cfunction(devuri), kWithArguments, devuri_doc},
    {"tqerr", as_cfunction(tqerr), METH_NOARGS, tqerr_doc},
    {"tqgdat", as_cfunction(tqgdat), kWithArguments, tqgdat_doc},
    {"tqlpar", as_cfunction(tqlpar), kWithArguments, tqlpar_doc},
    {"tqgpar", as_cfunction(tqgpar), kWithArguments, tqgpar_doc},
    {"tqcdat", as_cfunction(tqcdat), kWithArguments, tqcdat_doc},
    {"tqwasc", as_cfunction(tqwasc), kWithArguments, tqwasc_doc},
    {"tqnfct", as_cfunction(tqnfct), METH_NOARGS, tqnfct_doc},
    {"tqgfct", as_cfunction(tqgfct), kWithArguments, tqgfct_doc},
    {"tqifct", as_cfunction(tqifct), kWithArguments, tqifct_doc},
    {"tqcfct", as_cfunction(tqcfct), kWithArguments, tqcfct_doc},
    {"tqgsum", as_cfunction(tqgsum), kWithArguments, tqgsum_doc},
    {"tqcsum", as_cfunction(tqcsum), kWithArguments, tqcsum_doc},
    {"tqnpar", as_cfunction(tqnpar), kWithArguments, tqnpar_doc},
    {"tqnexc", as_cfunction(tqnexc), kWithArguments, tqnexc_doc},
    {"tqefct", as_cfunction(tqefct), kWithArguments, tqefct_doc},
    {"tqektm", as_cfunction(tqektm), kWithArguments, tqektm_doc},
    {nullptr, nullptr, 0, nullptr},
};

// Borrows `value`: the dict takes its own reference, so the caller still has to release the one it
// holds. Returns 0, or -1 with the exception set.
int bind(PyObject* module, const char* name, PyObject* value)
{
    return PyDict_SetItemString(PyModule_GetDict(module), name, value);
}

// Takes over a new reference, so the result of a C API call can be passed in directly. A null
// `value` means that call failed with its exception already set, and it comes back as -1 without
// touching the module.
int bind_owned(PyObject* module, const char* name, PyObject* value)
{
    OwnedRef owned(value);
    return owned ? bind(module, name, owned.get()) : -1;
}

// The call log's logger: one null handler, level above CRITICAL, no propagation.
int set_up_logger(PyObject* module, PyObject* logging)
{
    // getLogger answers with the same object for the same name throughout the process, so the
    // settings made below also hold for anyone else who asks for this logger.
    OwnedRef logger(PyObject_CallMethod(logging, "getLogger", "s", "quorvin"));
    if (!logger || bind(module, "_quorvin_logger", logger.get()) < 0) return -1;
    OwnedRef null_handler(PyObject_CallMethod(logging, "NullHandler", nullptr));
    if (!null_handler) return -1;
    // The temporary OwnedRef drops the None that addHandler returns; a null result means the
    // method raised. The setLevel call below is handled the same way.
    if (!OwnedRef(PyObject_CallMethod(logger.get(), "addHandler", "O", null_handler.get()))) return -1;
    OwnedRef off_level(logging_off_level(logging));
    if (!off_level) return -1;
    if (!OwnedRef(PyObject_CallMethod(logger.get(), "setLevel", "O", off_level.get()))) return -1;
    // Without this, records that pass the logger's level would also travel up to the root logger's
    // handlers and show up in the host program's own log output.
    return PyObject_SetAttrString(logger.get(), "propagate", Py_False);
}

// Does the work of `from .core import QuorvinError, Status, ...` by hand: one import of the
// sibling module, then one lookup and one binding per name. The names end up as globals of this
// module.
int import_core_names(PyObject* module)
{
    // Derived from the array, 22 names at present, so a name added there needs no change here.
    constexpr Py_ssize_t count = sizeof kCoreNames / sizeof kCoreNames[0];
    OwnedRef from_list(PyTuple_New(count));
    if (!from_list) return -1;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* name = PyUnicode_FromString(kCoreNames[i]);
        if (name == nullptr) return -1;
        // PyTuple_SET_ITEM steals the reference, which is why `name` has no OwnedRef. If a later
        // name cannot be created, releasing the tuple frees those already stored and skips the
        // empty slots.
        PyTuple_SET_ITEM(from_list.get(), i, name);
    }
    OwnedRef core_name(PyUnicode_FromString("core"));
    if (!core_name) return -1;
    // Level 1 makes the import relative to the package found through the module's dict, so "core"
    // resolves to quorvinvesk.core.
    OwnedRef core(PyImport_ImportModuleLevelObject(core_name.get(), PyModule_GetDict(module), nullptr,
                                                   from_list.get(), 1));
    if (!core) return -1;
    // The import above does not fail over a missing attribute, so each name is checked here.
    for (const char* name : kCoreNames) {
        OwnedRef value(PyObject_GetAttrString(core.get(), name));
        if (!value) {
            // Replaces the AttributeError of the failed lookup with the ImportError that a Python
            // `from ... import` statement would raise.
            PyErr_Format(PyExc_ImportError, "cannot import name '%s' from 'quorvinvesk.core'", name);
            return -1;
        }
        if (bind(module, name, value.get()) < 0) return -1;
    }
    return 0;
}

// Runs when the import system executes the new module object; -1 with an exception set makes the
// import fail. The order matters: the logger needs `logging`, and the functions are added last,
// once the names and the state have been set up.
int exec_module(PyObject* module)
{
    OwnedRef logging(PyImport_ImportModule("logging"));
    if (!logging || bind(module, "logging", logging.get()) < 0) return -1;
    if (set_up_logger(module, logging.get()) < 0) return -1;
    // Both start values are ordinary module globals, so Python code can see them, unlike the
    // fields of ModuleState. bind adds its own references to None and False.
    if (bind(module, "_quorvin_file_handler", Py_None) < 0) return -1;
    if (bind(module, "_logging_enabled", Py_False) < 0) return -1;

    OwnedRef pathlib(PyImport_ImportModule("pathlib"));
    // The null test comes first, so the attribute lookup runs only on a module that was really
    // imported.
    if (!pathlib || bind_owned(module, "Path", PyObject_GetAttrString(pathlib.get(), "Path")) < 0) return -1;
    if (bind_owned(module, "os", PyImport_ImportModule("os")) < 0) return -1;
    if (import_core_names(module) < 0) return -1;

    // The fields are still null here. A failure between the two assignments leaves the second one
    // null, which traverse_module and clear_module accept.
    ModuleState* state = module_state(module);
    // The state owns this new reference, and the one to the closure type below; clear_module
    // releases both.
    state->default_log_level = PyObject_GetAttrString(logging.get(), "DEBUG");
    if (state->default_log_level == nullptr) return -1;
    state->capture_closure = create_capture_closure_type(module);
    if (state->capture_closure == nullptr) return -1;
    // Each function gets the module as its self object, which is how the wrappers receive their
    // `module` argument. The function objects keep pointers into the table, so it has to have
    // static storage.
    return PyModule_AddFunctions(module, module_functions);
}

// Reports the references held in the state to the garbage collector, so that cycles running
// through them can be found. Every owned object added to ModuleState needs a line here and one in
// clear_module.
int traverse_module(PyObject* module, visitproc visit, void* arg)
{
    ModuleState* state = module_state(module);
    // The state is allocated only when the module is executed, so a module object that has not got
    // that far has none.
    if (state == nullptr) return 0;
    // Py_VISIT skips a null field and returns from this function at once if the visitor answers
    // nonzero.
    Py_VISIT(state->default_log_level);
    Py_VISIT(state->capture_closure);
    return 0;
}

// May run twice for one module, first from the collector and then from free_module. Py_CLEAR sets
// each field to null before it drops the reference, so the second pass finds nothing to release.
int clear_module(PyObject* module)
{
    ModuleState* state = module_state(module);
    if (state == nullptr) return 0;
    Py_CLEAR(state->default_log_level);
    Py_CLEAR(state->capture_closure);
    return 0;
}

// Releases only what the fields refer to; the memory of the state itself belongs to the
// interpreter.
void free_module(void* module) { clear_module(static_cast<PyObject*>(module)); }

// An exec slot selects multi-phase initialisation: the interpreter creates the module object
// itself and then calls exec_module on it. The zero entry ends the list.
PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    {0, nullptr},
};

// The positive state size gives each module object a ModuleState of its own. The method table is
// left null because functions listed here would be added when the module is created, ahead of the
// names that exec_module binds.
PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "quorvinvesk.basic",
    "\n"
    "This module provides the complete basic Quorvin library API for use in Python\n"
    "programs.\n"
    "\n"
    "The core holds one thermochemical system per process. Several threads share it, and each\n"
    "call here is one core call: a program that uses threads serialises whole sequences of calls\n"
    "(set conditions, calculate, read the results) itself. Work in parallel takes processes.\n"
    "\n"
    "Routines by group; each one's docstring gives its arguments, result and units:\n"
    "\n"
    "  Start, settings and messages\n"
    "    tqini tqcprt tqvers tqconf tqsize tqused tqerr\n"
    "  Files and I/O units\n"
    "    tqopna tqrfil tqopen tqclos tqwstr tqgio tqcio capture_qv_stdout\n"
    "  Units of measure\n"
    "    tqgsu tqcsu\n"
    "  System components\n"
    "    tqnosc tqinsc tqgnsc tqcnsc tqstsc\n"
    "  Phases and their constituents\n"
    "    tqnop tqinp tqgnp tqmodl tqnopc tqinpc tqgnpc tqpcis tqstpc tqchar\n"
    "  Sublattices\n"
    "    tqnosl tqnolc tqinlc tqgnlc\n"
    "  Statuses of phases and constituents\n"
    "    tqgsp tqcsp tqgspc tqcspc\n"
    "  Conditions, targets and their limits\n"
    "    tqsetc tqremc tqclim tqshow\n"
    "  Streams\n"
    "    tqsttp tqstca tqstec tqstrm tqstxp\n"
    "  Calculations and phase maps\n"
    "    tqce tqcel tqcen tqcenl tqmap tqmapl\n"
    "  Results\n"
    "    tqgetr tqgdpc tqgtlc devuri\n"
    "  Stored data, named functions and the data-file writer\n"
    "    tqgdat tqcdat tqnpar tqlpar tqgpar tqnexc tqektm tqnfct tqifct tqefct tqgfct tqcfct\n"
    "    tqgsum tqcsum tqwasc\n"
    "  Call log\n"
    "    enable_logging disable_logging\n",
    sizeof(ModuleState),
    nullptr,
    module_slots,
    traverse_module,
    clear_module,
    free_module,
};

}  // namespace
}  // namespace qv::basic

// Returns the prepared definition, not a module; the import system builds the module from it. The
// part after PyInit_ must equal the last component of the module name, "basic", or the import does
// not find the function.
PyMODINIT_FUNC PyInit_basic(void) { return PyModuleDef_Init(&qv::basic::module_definition); }
