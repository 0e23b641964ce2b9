// The capture decorator: while the decorated function runs, the LIST unit writes to a private
// temporary file, whose text is printed through Python afterwards.
//
// The file comes from tempfile.mkstemp, so no fixed name in the working folder can clash or be
// left behind; the LIST unit is put back as it was and the file removed even when the decorated
// function raises, and the function's result is passed through.
#include "console_capture.hpp"

#include <signal.h>

#include <cstddef>
#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "module_state.hpp"
#include "owned_ref.hpp"

namespace qv::basic {
namespace {

constexpr std::int32_t kCaptureUnit = 99;   // used for nothing else by the system
constexpr long kConsoleUnit = 6;

struct CaptureClosure {
    PyObject_HEAD
    PyObject* function;   // the decorated callable
    bool captures;        // inner (true) or inner_unmodified (false)
};

CaptureClosure* as_closure(PyObject* self) { return reinterpret_cast<CaptureClosure*>(self); }

PyObject* io_option(PyObject* module, const char* member)
{
    PyObject* options = module_name(module, "IoOption");
    return options == nullptr ? nullptr : PyObject_GetAttrString(options, member);
}

// Calls a wrapper of this module by its name in the namespace, so that it logs like any call.
PyObject* call_wrapper(PyObject* module, const char* name, PyObject* first, PyObject* second)
{
    PyObject* wrapper = module_name(module, name);
    if (wrapper == nullptr) return nullptr;
    return PyObject_CallFunctionObjArgs(wrapper, first, second, nullptr);
}

// The raised exception as one object, taken out of the error indicator (nullptr when none).
PyObject* take_exception()
{
#if PY_VERSION_HEX >= 0x030C0000
    return PyErr_GetRaisedException();
#else
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (type == nullptr) return nullptr;
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback != nullptr) PyException_SetTraceback(value, traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    return value;
#endif
}

// Raises `exception` again, taking its reference over.
void restore_exception(PyObject* exception)
{
#if PY_VERSION_HEX >= 0x030C0000
    PyErr_SetRaisedException(exception);
#else
    PyErr_Restore(Py_NewRef(reinterpret_cast<PyObject*>(Py_TYPE(exception))), exception,
                  PyException_GetTraceback(exception));
#endif
}

// Runs a clean-up step whether or not an exception is pending, as a Python `finally` block does:
// a step that fails while one is pending raises its own, with the pending one as its context.
template <class Step>
void run_cleanup(Step step)
{
    PyObject* pending = take_exception();
    const bool ok = step();
    if (pending == nullptr) return;
    if (ok) {
        restore_exception(pending);
        return;
    }
    PyObject* raised = take_exception();
    PyException_SetContext(raised, pending);
    restore_exception(raised);
}

bool print_file_text(PyObject* path)
{
    OwnedRef io(PyImport_ImportModule("io"));
    if (!io) return false;
    OwnedRef file(PyObject_CallMethod(io.get(), "open", "Os", path, "r"));
    if (!file) return false;
    OwnedRef text(PyObject_CallMethod(file.get(), "read", nullptr));
    run_cleanup([&] { return OwnedRef(PyObject_CallMethod(file.get(), "close", nullptr)).get() != nullptr; });
    if (!text) return false;
    OwnedRef builtins(PyImport_ImportModule("builtins"));
    if (!builtins) return false;
    OwnedRef printed(PyObject_CallMethod(builtins.get(), "print", "O", text.get()));
    return printed.get() != nullptr;
}

bool remove_file(PyObject* module, PyObject* path)
{
    PyObject* os = module_name(module, "os");
    if (os == nullptr) return false;
    return OwnedRef(PyObject_CallMethod(os, "remove", "O", path)).get() != nullptr;
}

// A new private file for the core to write to; returns its path (str). The package's helper
// picks a folder whose path the core can open (the temporary folder's may not be ASCII).
PyObject* create_capture_file(PyObject* module)
{
    OwnedRef core_name(PyUnicode_FromString("core"));
    OwnedRef from_list(Py_BuildValue("(s)", "_new_capture_file"));
    if (!core_name || !from_list) return nullptr;
    OwnedRef core(PyImport_ImportModuleLevelObject(core_name.get(), PyModule_GetDict(module), nullptr,
                                                   from_list.get(), 1));
    if (!core) return nullptr;
    return PyObject_CallMethod(core.get(), "_new_capture_file", "ss", "qv_list_", ".out");
}

// Holds SIGINT back while it lives, so that a Ctrl-C cannot land in the Python code run between
// making the capture file and handing over its path, or in the middle of the clean-up; one that
// comes meanwhile is raised once the call has returned. Holds nest: only the outermost lets go.
class InterruptsHeld {
public:
    InterruptsHeld()
    {
#ifndef _WIN32
        sigset_t interrupt;
        sigset_t before;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        if (pthread_sigmask(SIG_BLOCK, &interrupt, &before) == 0) lets_go_ = sigismember(&before, SIGINT) == 0;
#endif
    }
    ~InterruptsHeld()
    {
#ifndef _WIN32
        if (!lets_go_) return;
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
#endif
    }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    bool lets_go_ = false;
};

PyObject* captured_call(PyObject* module, PyObject* function, PyObject* args, PyObject* kwargs)
{
    OwnedRef list(io_option(module, "LIST"));
    if (!list) return nullptr;
    OwnedRef unit(PyLong_FromLong(kCaptureUnit));
    if (!unit) return nullptr;
    OwnedRef previous_unit;
    OwnedRef path;
    OwnedRef opened;
    OwnedRef redirected;
    {
        InterruptsHeld held;
        previous_unit = OwnedRef(call_wrapper(module, "tqgio", list.get(), nullptr));
        if (!previous_unit) return nullptr;
        path = OwnedRef(create_capture_file(module));
        if (!path) return nullptr;
        opened = OwnedRef(call_wrapper(module, "tqopen", path.get(), unit.get()));
        if (opened) redirected = OwnedRef(call_wrapper(module, "tqcio", list.get(), unit.get()));
    }
    // The decorated function may run long and stays open to a Ctrl-C.
    OwnedRef result;
    if (redirected) result = OwnedRef(PyObject_Call(function, args, kwargs));

    InterruptsHeld held;
    if (opened) {
        run_cleanup([&] { return OwnedRef(call_wrapper(module, "tqclos", unit.get(), nullptr)).get() != nullptr; });
        if (redirected) {
            run_cleanup([&] {
                return OwnedRef(call_wrapper(module, "tqcio", list.get(), previous_unit.get())).get() != nullptr;
            });
        }
        // What the core wrote belongs on the console also when the function failed.
        run_cleanup([&] { return print_file_text(path.get()); });
    }
    run_cleanup([&] { return remove_file(module, path.get()); });
    if (PyErr_Occurred()) return nullptr;
    return result.release();
}

PyObject* closure_call(PyObject* self, PyObject* args, PyObject* kwargs)
{
    CaptureClosure* closure = as_closure(self);
    if (!closure->captures) return PyObject_Call(closure->function, args, kwargs);
    PyObject* module = PyType_GetModule(Py_TYPE(self));  // borrowed
    if (module == nullptr) return nullptr;
    return captured_call(module, closure->function, args, kwargs);
}

// Bound like a Python function when it stands in a class.
PyObject* closure_get(PyObject* self, PyObject* instance, PyObject*)
{
    if (instance == nullptr || instance == Py_None) return Py_NewRef(self);
    return PyMethod_New(self, instance);
}

int closure_traverse(PyObject* self, visitproc visit, void* arg)
{
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(as_closure(self)->function);
    return 0;
}

int closure_clear(PyObject* self)
{
    Py_CLEAR(as_closure(self)->function);
    return 0;
}

void closure_dealloc(PyObject* self)
{
    PyTypeObject* type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    closure_clear(self);
    type->tp_free(self);
    Py_DECREF(type);
}

PyObject* closure_name(PyObject* self, void*)
{
    return PyUnicode_FromString(as_closure(self)->captures ? "inner" : "inner_unmodified");
}

PyObject* closure_qualname(PyObject* self, void*)
{
    return PyUnicode_FromString(as_closure(self)->captures ? "capture_qv_stdout.<locals>.inner"
                                                           : "capture_qv_stdout.<locals>.inner_unmodified");
}

PyObject* closure_wrapped(PyObject* self, void*) { return Py_NewRef(as_closure(self)->function); }

PyGetSetDef closure_attributes[] = {
    {"__name__", closure_name, nullptr, nullptr, nullptr},
    {"__qualname__", closure_qualname, nullptr, nullptr, nullptr},
    {"__wrapped__", closure_wrapped, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot closure_slots[] = {
    {Py_tp_call, reinterpret_cast<void*>(closure_call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(closure_get)},
    {Py_tp_traverse, reinterpret_cast<void*>(closure_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(closure_clear)},
    {Py_tp_dealloc, reinterpret_cast<void*>(closure_dealloc)},
    {Py_tp_getset, closure_attributes},
    {0, nullptr},
};

PyType_Spec closure_spec = {
    "quorvinvesk.basic.CaptureClosure",
    sizeof(CaptureClosure),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    closure_slots,
};

}  // namespace

PyTypeObject* create_capture_closure_type(PyObject* module)
{
    return reinterpret_cast<PyTypeObject*>(PyType_FromModuleAndSpec(module, &closure_spec, nullptr));
}

const char capture_qv_stdout_doc[] =
    "capture_qv_stdout(func)\n\n"
    "Decorator: while `func` runs, what the core writes to its LIST unit goes to a private\n"
    "temporary file, which is printed through print() afterwards and removed. The LIST unit is\n"
    "restored and the file removed also when `func` raises; `func`'s result is returned. The choice\n"
    "is made when the decorator is applied: when the LIST unit is not the console (6) then,\n"
    "the output is left where it goes.";

PyObject* capture_qv_stdout(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"func"};
    PyObject* values[1];
    if (bind_arguments({"capture_qv_stdout", kNames, 1, 1}, args, kwargs, values) < 0) return nullptr;

    OwnedRef list(io_option(module, "LIST"));
    if (!list) return nullptr;
    OwnedRef unit(call_wrapper(module, "tqgio", list.get(), nullptr));
    if (!unit) return nullptr;
    const long list_unit = PyLong_AsLong(unit.get());
    if (list_unit == -1 && PyErr_Occurred()) return nullptr;

    PyTypeObject* type = module_state(module)->capture_closure;
    CaptureClosure* closure = PyObject_GC_New(CaptureClosure, type);
    if (closure == nullptr) return nullptr;
    closure->function = Py_NewRef(values[0]);
    closure->captures = list_unit == kConsoleUnit;
    PyObject_GC_Track(closure);
    return reinterpret_cast<PyObject*>(closure);
}

}  // namespace qv::basic
