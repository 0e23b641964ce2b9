// Wrappers of the equilibrium calculation: tqce, tqcen, which starts from the previous results,
// tqcel and tqcenl, which also write the result table, and tqmap and tqmapl, one step of a
// phase map each.
//
// Indexes are zero-based in Python and reach the core plus 1; `vals` carries the value pair of
// the target (an initial estimate, or the limits of a varied amount or potential).
#include "calculation_wrappers.hpp"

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

using CalculationRoutine = void (*)(const char*, int64_t, const int32_t*, const int32_t*, const double*, int32_t*);
using MapRoutine = void (*)(const char*, int64_t, const int32_t*, const int32_t*, const double*, int32_t*, int32_t*);

// A `list` parameter: exactly list, or None.
int check_list(PyObject* object, const char* name)
{
    if (object == Py_None || PyList_CheckExact(object)) return 0;
    PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", name,
                 "list", Py_TYPE(object)->tp_name);
    return -1;
}

// The value pair from `vals`: every element must be a real number and there must be two; None
// stands for two zeros. The core never receives a pair that was not filled from two elements.
int value_pair(PyObject* vals, double* pair)
{
    pair[0] = 0.0;
    pair[1] = 0.0;
    if (vals == nullptr || vals == Py_None) return 0;
    Py_ssize_t converted = 0;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(vals); ++i) {
        OwnedRef item(Py_NewRef(PyList_GET_ITEM(vals, i)));  // the list may change while __float__ runs
        double value = 0.0;
        if (to_double(item.get(), &value) < 0) return -1;
        if (i < 2) pair[i] = value;
        converted = i + 1;
    }
    if (converted < 2) {
        PyErr_Format(PyExc_ValueError, "vals must hold two numbers, not %zd", converted);
        return -1;
    }
    return 0;
}

// One call of a routine of the tqce family: `name` is the wrapper's (and, in upper case, the routine's) name.
PyObject* calculate(PyObject* module, PyObject* args, PyObject* kwargs, const char* name, CalculationRoutine routine)
{
    static const char* const kNames[] = {"option", "indexp", "indexc", "vals"};
    PyObject* values[4];
    if (bind_arguments({name, kNames, 4, 0}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexp = -1;
    std::int32_t indexc = -1;
    if (values[1] != nullptr && to_index(values[1], &indexp) < 0) return nullptr;
    if (values[2] != nullptr && to_index(values[2], &indexc) < 0) return nullptr;
    if (values[3] != nullptr && check_list(values[3], "vals") < 0) return nullptr;

    // An omitted option is the NoTarget member of the module's TargetVariable.
    OwnedRef option;
    if (values[0] != nullptr) {
        option = OwnedRef(Py_NewRef(values[0]));
    } else {
        PyObject* targets = module_name(module, "TargetVariable");
        if (targets == nullptr) return nullptr;
        option = OwnedRef(PyObject_GetAttrString(targets, "NoTarget"));
        if (!option) return nullptr;
    }
    if (require_member(module, option.get(), "TargetVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(option.get()));
    if (!keyword) return nullptr;
    double pair[2];
    if (value_pair(values[3], pair) < 0) return nullptr;

    // Without a target the core is given one blank, never the member's name.
    const bool no_target = std::strcmp(text_data(keyword.get()), "NoTarget") == 0;
    const char* text = no_target ? " " : text_data(keyword.get());
    const std::int64_t length = no_target ? 1 : text_length(keyword.get());
    const std::int32_t p1 = one_based(indexp);
    const std::int32_t c1 = one_based(indexc);
    std::int32_t info = 0;
    routine(text, length, &p1, &c1, pair, &info);

    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        OwnedRef first(fixed_six(pair[0]));
        OwnedRef second(fixed_six(pair[1]));
        if (!first || !second) return nullptr;
        const int logged =
            no_target ? log_line(module, LogLevel::debug, "%s(\" \", %d, %d, [%U, %U], &error)", name, p1, c1,
                                 first.get(), second.get())
                      : log_line(module, LogLevel::debug, "%s(%s, %d, %d, [%U, %U], &error)", name,
                                 text_data(keyword.get()), p1, c1, first.get(), second.get());
        if (logged < 0) return nullptr;
    }
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

// One step of a phase map by `routine`; returns the continuation value as an int.
PyObject* map_step(PyObject* module, PyObject* args, PyObject* kwargs, const char* name, MapRoutine routine)
{
    static const char* const kNames[] = {"option", "indexp", "indexc", "vals"};
    PyObject* values[4];
    if (bind_arguments({name, kNames, 4, 1}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexp = -1;
    std::int32_t indexc = -1;
    if (values[1] != nullptr && to_index(values[1], &indexp) < 0) return nullptr;
    if (values[2] != nullptr && to_index(values[2], &indexc) < 0) return nullptr;
    if (values[3] != nullptr && check_list(values[3], "vals") < 0) return nullptr;
    if (require_member(module, values[0], "PhaseMapVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[0]));
    if (!keyword) return nullptr;
    double pair[2];
    if (value_pair(values[3], pair) < 0) return nullptr;

    const std::int32_t p1 = one_based(indexp);
    const std::int32_t c1 = one_based(indexc);
    std::int32_t icont = 0;
    std::int32_t info = 0;
    routine(text_data(keyword.get()), text_length(keyword.get()), &p1, &c1, pair, &icont, &info);

    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        OwnedRef first(fixed_six(pair[0]));
        OwnedRef second(fixed_six(pair[1]));
        if (!first || !second) return nullptr;
        if (log_line(module, LogLevel::debug, "%s(%s, %d, %d, [%U, %U], &icont, &error)", name,
                     text_data(keyword.get()), p1, c1, first.get(), second.get()) < 0) {
            return nullptr;
        }
        if (info == 0 && log_line(module, LogLevel::warning, "// (%s) result = %d", name, icont) < 0) return nullptr;
    }
    if (info != 0) return raise_core_error(module, info);
    return PyLong_FromLong(icont);
}

}  // namespace

const char tqce_doc[] =
    "tqce(option=TargetVariable.NoTarget, int indexp=-1, int indexc=-1, list vals=None)\n\n"
    "Calculate the equilibrium at the conditions set before; read the results with tqgetr.\n"
    "`option` is a TargetVariable member: NoTarget (no target), P, V or T (vals[0] the initial\n"
    "estimate of the target variable), IA or MU (vals the lower and upper limit of the incoming\n"
    "amount or potential of constituent `indexc` of phase `indexp`, zero-based), IA0 or MU0 (the\n"
    "limits of a further amount or potential, stored without calculating). `vals` is a list of\n"
    "at least two numbers, or None for two zeros. A failed calculation raises QuorvinError 700\n"
    "plus the calculation code.";

PyObject* tqce(PyObject* module, PyObject* args, PyObject* kwargs)
{
    return calculate(module, args, kwargs, "tqce", TQCE);
}

const char tqcen_doc[] =
    "tqcen(option=TargetVariable.NoTarget, int indexp=-1, int indexc=-1, list vals=None)\n\n"
    "As tqce, starting from the results of the previous calculation (QuorvinError 516 when\n"
    "there are none).";

PyObject* tqcen(PyObject* module, PyObject* args, PyObject* kwargs)
{
    return calculate(module, args, kwargs, "tqcen", TQCEN);
}

const char tqcel_doc[] =
    "tqcel(option=TargetVariable.NoTarget, int indexp=-1, int indexc=-1, list vals=None)\n\n"
    "As tqce, and writes the result table on the LIST unit (QuorvinError 102 when that unit\n"
    "cannot be written). Read the results with tqgetr.";

PyObject* tqcel(PyObject* module, PyObject* args, PyObject* kwargs)
{
    return calculate(module, args, kwargs, "tqcel", TQCEL);
}

const char tqcenl_doc[] =
    "tqcenl(option=TargetVariable.NoTarget, int indexp=-1, int indexc=-1, list vals=None)\n\n"
    "As tqcel, starting from the results of the previous calculation (QuorvinError 516 when\n"
    "there are none).";

PyObject* tqcenl(PyObject* module, PyObject* args, PyObject* kwargs)
{
    return calculate(module, args, kwargs, "tqcenl", TQCENL);
}

const char tqmap_doc[] =
    "tqmap(option, int indexp=-1, int indexc=-1, list vals=None)\n\n"
    "One step of a one-dimensional phase map. `option` is a PhaseMapVariable member: PF, VF, TF,\n"
    "IAF or MUF start a map over vals[0] to vals[1] (for IAF and MUF of constituent `indexc` of\n"
    "phase `indexp`, zero-based); PN, VN, TN, IAN or MUN make its next step; IA0 or MU0 store\n"
    "the range of a further amount or potential. Returns the continuation value: non-zero while\n"
    "the map needs another call with the next member, 0 after its last step. Read the results\n"
    "of each step with tqgetr.";

PyObject* tqmap(PyObject* module, PyObject* args, PyObject* kwargs)
{
    return map_step(module, args, kwargs, "tqmap", TQMAP);
}

const char tqmapl_doc[] =
    "tqmapl(option, int indexp=-1, int indexc=-1, list vals=None)\n\n"
    "As tqmap, writing the result table of each step to the LIST unit.";

PyObject* tqmapl(PyObject* module, PyObject* args, PyObject* kwargs)
{
    return map_step(module, args, kwargs, "tqmapl", TQMAPL);
}

}  // namespace qv::basic
