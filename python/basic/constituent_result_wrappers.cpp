// Wrappers of single values of one phase constituent, sublattice constituent, pair or quadruplet:
// tqgdpc, tqgtlc and devuri.
//
// Indexes are zero-based in Python and reach the core plus 1.
#include "constituent_result_wrappers.hpp"

#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"
#include "real_values.hpp"

namespace qv::basic {
namespace {

// Binds the arguments and converts those from `first` on, all int, to one-based indexes.
int one_based_indexes(const Signature& signature, Py_ssize_t first, PyObject* args, PyObject* kwargs,
                      PyObject** values, std::int32_t* indexes)
{
    // A failure here or in the loop goes back as -1 and the callers then return nullptr, so the
    // Python error of the failing step has to stay set until then.
    if (bind_arguments(signature, args, kwargs, values) < 0) return -1;
    // A leading option is skipped by `first`: tqgdpc passes 1 and keeps values[0] for
    // require_member, while tqgtlc and devuri pass 0 because their arguments are all indexes.
    for (Py_ssize_t i = first; i < signature.count; ++i) {
        std::int32_t index = 0;
        if (to_index(values[i], &index) < 0) return -1;
        // The output is packed from position 0, so the caller's array needs signature.count -
        // first places: for tqgdpc(option, 0, 4), i = 1 and 2 fill indexes[0] = 1 and indexes[1] =
        // 5.
        indexes[i - first] = one_based(index);
    }
    return 0;
}

// The result line "// (<function>) result = %f" and the float.
PyObject* real_result(PyObject* module, const char* function, double value)
{
    // logging_on has three answers: below 0 an error, 0 off, above 0 on. The text is formatted
    // only when it is wanted.
    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        // The format takes the number as a str through %U, so the double is turned into text
        // first; the OwnedRef keeps that str alive until the line is written.
        OwnedRef text(fixed_six(value));
        if (!text) return nullptr;
        if (log_line(module, LogLevel::warning, "// (%s) result = %U", function, text.get()) < 0) return nullptr;
    }
    return PyFloat_FromDouble(value);
}

}  // namespace

const char tqgdpc_doc[] =
    "tqgdpc(option, int indexp, int indexc)\n\n"
    "Return a property of constituent `indexc` of phase `indexp` (both zero-based) at the current\n"
    "temperature and pressure, whatever was calculated. `option` is a PhaseConstituentVariable\n"
    "member: CP, H, S, G or V, the partial property divided by R times T, or T, the upper\n"
    "temperature limit (K) of the constituent's range in effect.";

PyObject* tqgdpc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "indexp", "indexc"};
    PyObject* values[3];
    std::int32_t pc1[2];
    if (one_based_indexes({"tqgdpc", kNames, 3, 3}, 1, args, kwargs, values, pc1) < 0) return nullptr;
    // The enumeration is checked before member_keyword reads the member, so another object is
    // refused here and does not reach the core as an option text.
    if (require_member(module, values[0], "PhaseConstituentVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[0]));
    if (!keyword) return nullptr;

    double result = 0.0;
    std::int32_t info = 0;
    // The core takes the numbers by address and the option as pointer plus length; `keyword` owns
    // that text and must live until the debug line below has used it too.
    TQGDPC(text_data(keyword.get()), text_length(keyword.get()), &pc1[0], &pc1[1], &result, &info);
    // The line is written after the call but before info is looked at, so a call the core refuses
    // shows in the log as well. The indexes appear one-based, as the core got them.
    if (log_line(module, LogLevel::debug, "tqgdpc(%s, %d, %d, &result, &error)", text_data(keyword.get()), pc1[0],
                 pc1[1]) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return real_result(module, "tqgdpc", result);
}

const char tqgtlc_doc[] =
    "tqgtlc(int indexp, int indexl, int indexc)\n\n"
    "Return the equilibrium site fraction of constituent `indexc` of sublattice `indexl` of phase\n"
    "`indexp` (all zero-based); 1.0 for a stoichiometric condensed phase.";

PyObject* tqgtlc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexl", "indexc"};
    PyObject* values[3];
    std::int32_t plc1[3];
    if (one_based_indexes({"tqgtlc", kNames, 3, 3}, 0, args, kwargs, values, plc1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "double result") < 0) return nullptr;

    double result = 0.0;
    std::int32_t info = 0;
    TQGTLC(&plc1[0], &plc1[1], &plc1[2], &result, &info);
    if (log_line(module, LogLevel::debug, "tqgtlc(%d, %d, %d, &result, &error)", plc1[0], plc1[1], plc1[2]) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    return real_result(module, "tqgtlc", result);
}

const char devuri_doc[] =
    "devuri(int indexp, int indexa, int indexb, int indexc, int indexd)\n\n"
    "Return the equilibrium fraction of a quadruplet or pair of the quasichemical phase `indexp`.\n"
    "The four indexes are sublattice constituents, those of the second sublattice counted after\n"
    "those of the first, in any order; for the pair models QUAS and QSOL only `indexa` and\n"
    "`indexb` count. All indexes are zero-based.";

PyObject* devuri(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexa", "indexb", "indexc", "indexd"};
    PyObject* values[5];
    std::int32_t i1[5];
    // devuri(0, 0, 1, 2, 3) reaches the core as 1, 1, 2, 3, 4. All five arguments are required,
    // also for the pair models, where the last two do not count but still have to convert to an
    // index.
    if (one_based_indexes({"devuri", kNames, 5, 5}, 0, args, kwargs, values, i1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "double result") < 0) return nullptr;

    double result = 0.0;
    std::int32_t info = 0;
    DEVURI(&i1[0], &i1[1], &i1[2], &i1[3], &i1[4], &result, &info);
    if (log_line(module, LogLevel::debug, "devuri(%d, %d, %d, %d, %d, &result, &error)", i1[0], i1[1], i1[2], i1[3],
                 i1[4]) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    // The result line is named tqbond, not devuri: a fixed text of the call log.
    return real_result(module, "tqbond", result);
}

}  // namespace qv::basic
