// Wrappers of the named functions and function sums: tqnfct, tqgfct, tqifct, tqcfct, tqgsum,
// tqcsum and tqefct.
//
// The core answers them only for a data-file with a named-function block (1001 otherwise; tqnfct
// then gives 0). Indexes are zero-based in Python and reach the core plus 1.
#include "function_data_wrappers.hpp"

#include <cstdint>
#include <cstring>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "data_buffers.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"
#include "real_values.hpp"

namespace qv::basic {
namespace {

// Binds the arguments and converts those at `positions` (count of them) to one-based indexes.
int one_based_at(const Signature& signature, PyObject* args, PyObject* kwargs, PyObject** values,
                 const int* positions, int count, std::int32_t* indexes)
{
    if (bind_arguments(signature, args, kwargs, values) < 0) return -1;
    for (int i = 0; i < count; ++i) {
        std::int32_t index = 0;
        // `positions` picks the index arguments out of the Python order and packs them: with {0,
        // 2, 3}, as in tqgfct, values[2] ends up in indexes[1] and values[3] in indexes[2].
        PyObject* value = values[positions[i]];
        // An optional argument left out is null here; index then stays 0 and becomes 1, so
        // tqgfct(5, option) gives 6, 1, 1, the same as with indexc=0 and indexr=0.
        if (value != nullptr && to_index(value, &index) < 0) return -1;
        indexes[i] = one_based(index);
    }
    return 0;
}

// The member's name, for the call lines; a new str.
PyObject* member_name(PyObject* member) { return PyObject_GetAttrString(member, "name"); }

int log_int_result(PyObject* module, const char* format, std::int32_t value)
{
    return log_line(module, LogLevel::warning, format, static_cast<int>(value));
}

}  // namespace

const char tqnfct_doc[] =
    "tqnfct()\n\n"
    "Return the number of named functions of the loaded data-file, 0 without a function block.";

PyObject* tqnfct(PyObject* module, PyObject*)
{
    if (log_line(module, LogLevel::debug, "int nfunc") < 0) return nullptr;
    std::int32_t nfunc = 0;
    std::int32_t info = 0;
    TQNFCT(&nfunc, &info);
    if (log_line(module, LogLevel::debug, "tqnfct(&nfunc, &error)") < 0) return nullptr;
    // The call line is already logged at this point, so a failed call leaves it in the log without
    // a result line.
    if (info != 0) return raise_core_error(module, info);
    if (log_int_result(module, "// (tqnfct) nfunc = %d", nfunc) < 0) return nullptr;
    return PyLong_FromLong(nfunc);
}

const char tqgfct_doc[] =
    "tqgfct(int indexf, option, int indexc=0, int indexr=0)\n\n"
    "Return data of the named function `indexf` as a list of floats, in the units of the data-file.\n"
    "`option` is a FunctionData member: H, S, Cp (a, b, c, d of range `indexr`, then a coefficient\n"
    "and a heat-capacity exponent per extra term), Tt, Ht (upper temperature and transition\n"
    "enthalpy of range `indexr`), or V: the 11 values of the volume function of term `indexr` of\n"
    "constituent `indexc` of the mixture phase `indexf` in the core's own count of phases. All\n"
    "indexes are zero-based.";

PyObject* tqgfct(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexf", "option", "indexc", "indexr"};
    static const int kIndexes[] = {0, 2, 3};
    PyObject* values[4];
    std::int32_t i1[3];
    // The signature has four names of which two are required, indexf and option; indexc and indexr
    // may be left out.
    if (one_based_at({"tqgfct", kNames, 4, 2}, args, kwargs, values, kIndexes, 3, i1) < 0) return nullptr;
    if (require_member(module, values[1], "FunctionData") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[1]));
    // With no keyword the attribute lookup is skipped, because Python code should not run while an
    // exception is pending; the one test below then covers both failures.
    OwnedRef name(keyword ? member_name(values[1]) : nullptr);
    if (!keyword || !name) return nullptr;

    std::int32_t novals = 0;
    // TQGFCT is not told the size of this array, so kDataValues has to cover its longest answer;
    // checked_count only tests the count afterwards, before it is used for reading.
    double result[kDataValues] = {};
    std::int32_t info = 0;
    // The core's order differs from Python's: indexc goes before the option and indexr after it,
    // so i1[1] and i1[2] stand on either side of the keyword.
    TQGFCT(&i1[0], &i1[1], text_data(keyword.get()), text_length(keyword.get()), &i1[2], &novals, result, &info);
    if (log_line(module, LogLevel::debug, "tqgfct(%d, %d, \"%U\", %d, &novals, values, &error)", i1[0], i1[1],
                 name.get(), i1[2]) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    std::int32_t count = 0;
    // A negative novals becomes 0 and gives an empty list; more than kDataValues raises
    // RuntimeError.
    if (checked_count("tqgfct", novals, kDataValues, &count) < 0) return nullptr;
    OwnedRef list(float_values(result, count));
    if (!list) return nullptr;
    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        OwnedRef joined(joined_items(list.get()));
        if (!joined || log_line(module, LogLevel::warning, "// (tqgfct) values = %U", joined.get()) < 0) return nullptr;
    }
    // release() hands the reference to the caller; returning list.get() would give back a list
    // that the OwnedRef drops at the end of this scope.
    return list.release();
}

const char tqifct_doc[] =
    "tqifct(int indexf)\n\n"
    "Return the name of the named function `indexf` (zero-based), at most 79 characters.";

PyObject* tqifct(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexf"};
    static const int kIndexes[] = {0};
    PyObject* values[1];
    std::int32_t f1[1];
    if (one_based_at({"tqifct", kNames, 1, 1}, args, kwargs, values, kIndexes, 1, f1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "int lgtfct") < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "char name[80]") < 0) return nullptr;
    char field[kFunctionNameField];
    // Blanks all through mean that characters the core leaves unwritten are cut by trim_field as
    // padding instead of showing up as stray bytes.
    std::memset(field, ' ', sizeof field);
    std::int32_t length = 0;
    std::int32_t info = 0;
    TQIFCT(&f1[0], field, kFunctionNameField, &length, &info);
    // Cuts the trailing blanks and ends the text, which tounicode needs, as it gets no length.
    trim_field(field, kFunctionNameField);
    if (log_line(module, LogLevel::debug, "tqifct(%d, name, &lgtfct, &error)", f1[0]) < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    OwnedRef name(tounicode(field));
    if (!name) return nullptr;
    if (log_line(module, LogLevel::warning, "// (tqifct) name = %U", name.get()) < 0) return nullptr;
    return name.release();
}

const char tqcfct_doc[] =
    "tqcfct(int indexf, option, int indexc, int indexr, int indexx, double value)\n\n"
    "Change one value that tqgfct returns for the same `indexf`, `option`, `indexc` and `indexr`:\n"
    "for H and S the value, for Cp coefficient `indexx` (0-3 a, b, c, d, from 4 on the extra\n"
    "terms' coefficients), for V value `indexx` (0-10) of the volume function. Tt and Ht cannot be\n"
    "changed. All indexes are zero-based; values in the units of the data-file.";

PyObject* tqcfct(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexf", "option", "indexc", "indexr", "indexx", "value"};
    // Four of the six arguments are indexes; indexx is one too, so coefficient b of Cp, 1 in
    // Python, reaches the core as 2.
    static const int kIndexes[] = {0, 2, 3, 4};
    PyObject* values[6];
    std::int32_t i1[4];
    if (one_based_at({"tqcfct", kNames, 6, 6}, args, kwargs, values, kIndexes, 4, i1) < 0) return nullptr;
    double value = 0.0;
    // The new value is converted before the option is checked, and both before the call, so a
    // wrong argument of either kind changes nothing in the core.
    if (to_double(values[5], &value) < 0) return nullptr;
    if (require_member(module, values[1], "FunctionData") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[1]));
    OwnedRef name(keyword ? member_name(values[1]) : nullptr);
    if (!keyword || !name) return nullptr;

    std::int32_t info = 0;
    TQCFCT(&i1[0], &i1[1], text_data(keyword.get()), text_length(keyword.get()), &i1[2], &i1[3], &value, &info);
    // This text is for the log only, where the number goes in through %U; the core got the double
    // itself.
    OwnedRef value_text(fixed_six(value));
    if (!value_text) return nullptr;
    if (log_line(module, LogLevel::debug, "tqcfct(%d, %d, \"%U\", %d, %d, %U, &error)", i1[0], i1[1], name.get(),
                 i1[2], i1[3], value_text.get()) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqgsum_doc[] =
    "tqgsum(option, int indexp, int indexc)\n\n"
    "Return the terms of a function sum of constituent `indexc` of the mixture phase `indexp` (both\n"
    "zero-based) as (count, pre-factors, function names). `option` is a FunctionSumVariable\n"
    "member: G the Gibbs-energy sum, V the volume sum. A constituent with its own data has none.";

PyObject* tqgsum(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "indexp", "indexc"};
    // The option comes first in this signature, so the indexes start at position 1 and values[0]
    // is the member.
    static const int kIndexes[] = {1, 2};
    PyObject* values[3];
    std::int32_t i1[2];
    if (one_based_at({"tqgsum", kNames, 3, 3}, args, kwargs, values, kIndexes, 2, i1) < 0) return nullptr;
    if (require_member(module, values[0], "FunctionSumVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[0]));
    OwnedRef name(keyword ? member_name(values[0]) : nullptr);
    if (!keyword || !name) return nullptr;

    if (log_line(module, LogLevel::debug, "memset(vals, 0, 20)") < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "memset(chrfct, 0, 20*80)") < 0) return nullptr;
    double factors[kSumTerms] = {};
    char fields[kSumTerms][kFunctionNameField];
    // Zero bytes make each unwritten field an empty text, so trimming all kSumTerms fields below
    // works whatever number of terms the core fills.
    std::memset(fields, 0, sizeof fields);
    std::int32_t novals = 0;
    std::int32_t info = 0;
    // The name fields lie end to end in one block; the width passed after it is the distance from
    // one name to the next and must match the second dimension of `fields`.
    TQGSUM(&i1[0], &i1[1], text_data(keyword.get()), text_length(keyword.get()), &novals, factors, &fields[0][0],
           kFunctionNameField, &info);
    // At most 77 characters of each name reach Python, trailing blanks removed.
    for (auto& field : fields) trim_field(field, kFunctionNameField - 2);
    if (log_line(module, LogLevel::debug, "tqgsum(%d, %d, \"%U\", &novals, vals, &(chrfct[0]), &error)", i1[0], i1[1],
                 name.get()) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    std::int32_t count = 0;
    // `factors` and `fields` share this count: both have kSumTerms places, so one check covers the
    // two lists, and item i of each belongs to the same term.
    if (checked_count("tqgsum", novals, kSumTerms, &count) < 0) return nullptr;

    OwnedRef factor_list(float_values(factors, count));
    OwnedRef name_list(PyList_New(count));
    if (!factor_list || !name_list) return nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        PyObject* text = tounicode(fields[i]);
        if (text == nullptr) return nullptr;
        PyList_SET_ITEM(name_list.get(), i, text);
    }
    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on > 0) {
        OwnedRef count_text(PyUnicode_FromFormat("%d", static_cast<int>(count)));
        OwnedRef joined_factors(joined_items(factor_list.get()));
        OwnedRef joined_names(joined_items(name_list.get()));
        if (!count_text || !joined_factors || !joined_names) return nullptr;
        // The three lines are written in this order and the chain stops at the first failure, so
        // the error that is set is the one that ended it.
        if (log_line(module, LogLevel::warning, "// (tqgsum) novals = %U", count_text.get()) < 0 ||
            log_line(module, LogLevel::warning, "// (tqgsum) vals = %U", joined_factors.get()) < 0 ||
            log_line(module, LogLevel::warning, "// (tqgsum) chrfct = %U", joined_names.get()) < 0)
            return nullptr;
    }
    // N takes over both released lists, so nothing is left here to free; count is the checked one,
    // which equals the length of each list.
    return Py_BuildValue("(iNN)", static_cast<int>(count), factor_list.release(), name_list.release());
}

const char tqcsum_doc[] =
    "tqcsum(option, int indexp, int indexc, int nval, double value)\n\n"
    "Change the pre-factor of term `nval` of the sum that tqgsum lists for the same `option`,\n"
    "`indexp` and `indexc` (all zero-based). The Gibbs energy and volume built from the sum when\n"
    "the data-file was read stay as they were; the change shows in tqgsum and a written data-file.";

PyObject* tqcsum(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"option", "indexp", "indexc", "nval", "value"};
    // nval is an index like the others, not a count: 0 names the first term that tqgsum lists and
    // reaches the core as 1.
    static const int kIndexes[] = {1, 2, 3};
    PyObject* values[5];
    std::int32_t i1[3];
    if (one_based_at({"tqcsum", kNames, 5, 5}, args, kwargs, values, kIndexes, 3, i1) < 0) return nullptr;
    double value = 0.0;
    if (to_double(values[4], &value) < 0) return nullptr;
    if (require_member(module, values[0], "FunctionSumVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[0]));
    OwnedRef name(keyword ? member_name(values[0]) : nullptr);
    if (!keyword || !name) return nullptr;

    std::int32_t info = 0;
    // indexp and indexc come before the option, although Python has the option first; the term
    // number and the new pre-factor follow it.
    TQCSUM(&i1[0], &i1[1], text_data(keyword.get()), text_length(keyword.get()), &i1[2], &value, &info);
    OwnedRef value_text(fixed_six(value));
    if (!value_text) return nullptr;
    if (log_line(module, LogLevel::debug, "tqcsum(%d, %d, \"%U\", %d, %U, &error )", i1[0], i1[1], name.get(), i1[2],
                 value_text.get()) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqefct_doc[] =
    "tqefct(int indexf)\n\n"
    "Return the number of expressions (temperature ranges) of the named function `indexf`\n"
    "(zero-based).";

PyObject* tqefct(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexf"};
    static const int kIndexes[] = {0};
    PyObject* values[1];
    // An array of one element lets the single index go through the same helper as the longer
    // argument lists.
    std::int32_t f1[1];
    if (one_based_at({"tqefct", kNames, 1, 1}, args, kwargs, values, kIndexes, 1, f1) < 0) return nullptr;
    if (log_line(module, LogLevel::debug, "int noexpr") < 0) return nullptr;
    std::int32_t noexpr = 0;
    std::int32_t info = 0;
    TQEFCT(&f1[0], &noexpr, &info);
    if (log_line(module, LogLevel::debug, "tqefct(%d, &noexpr, &error)", f1[0]) < 0) return nullptr;
    // A failed call raises here, so the initial 0 of noexpr is not returned as if it were a count.
    if (info != 0) return raise_core_error(module, info);
    if (log_int_result(module, "// (tqefct) noexpr = %d", noexpr) < 0) return nullptr;
    return PyLong_FromLong(noexpr);
}

}  // namespace qv::basic
