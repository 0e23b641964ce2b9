// Wrappers of the excess parameters and ternary designations of a phase: tqlpar, tqgpar, tqnpar,
// tqnexc and tqektm.
//
// The buffers follow the core's capacities: one text row per excess slot, 20 expression rows of
// 6 + 12 values. Every count the core returns is checked against them before it is used.
#include "excess_parameter_wrappers.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "platform/capacities.hpp"
#include "quorvin/tq.h"

namespace qv::basic {
namespace {

// TQLPAR gets this as the row stride, and the code that reads the buffer finds row i at i * 156,
// so the two must stay equal.
constexpr int kRowWidth = 156;
// One buffer serves both options, G and M, so it is sized for the larger of the two capacities.
constexpr int kMaxRows = std::max(kMaxExcessCoefficients, kMaxMagneticCoefficients);
constexpr int kRowKept = 153;         // characters of a row that reach Python
constexpr int kValueRows = 20;
// With 6 terms a row has 18 values, and the whole block for TQGPAR 20 * 18 = 360.
constexpr int kValueColumns = kMaxExcessTermList + 12;

// The rows of TQLPAR, kept between calls rather than on the stack: the interpreter lock
// serialises every call of the module.
struct ParameterRows {
    std::array<char, static_cast<std::size_t>(kMaxRows) * kRowWidth> text{};
    std::array<std::int32_t, kMaxRows> lengths{};
};
// Nothing here clears the rows between calls, so after a call only the first nopar rows belong to
// its answer. The next call overwrites them, so tqlpar has to copy the texts into Python objects
// before it returns.
ParameterRows parameter_rows;

// Always returns nullptr, so a caller can set the RuntimeError and leave in one return statement.
// The values are widened to long to match %ld.
PyObject* count_refused(const char* function, const char* what, long value, long limit)
{
    PyErr_Format(PyExc_RuntimeError, "%s: the core returned %s %ld, outside 0 to %ld", function, what, value, limit);
    return nullptr;
}

// Calls TQLPAR into the rows and cuts each row for Python: at most 153 characters, trailing
// blanks removed, NUL-terminated. Returns the error number.
std::int32_t read_parameter_list(std::int32_t indexp, PyObject* keyword, std::int32_t* nopar, std::int32_t* error)
{
    TQLPAR(&indexp, text_data(keyword), text_length(keyword), nopar, parameter_rows.text.data(), kRowWidth,
           parameter_rows.lengths.data(), error);
    // Every row of the buffer is cut, not just the first nopar, because the count has not been
    // checked yet at this point and cannot serve as a loop limit.
    for (int row = 0; row < kMaxRows; ++row) {
        char* text = parameter_rows.text.data() + static_cast<std::ptrdiff_t>(row) * kRowWidth;
        // Index 153 becomes the terminator, so characters 0 to 152 survive. It also bounds the
        // strnlen in tqlpar.
        text[kRowKept] = '\0';
        text[kRowWidth - 1] = '\0';
        // Walks back from character 152 and stops at the first non-blank: a row with text in 0 to
        // 39 and blanks after it ends up 40 long, and a row of blanks becomes empty.
        for (int i = kRowKept - 1; i >= 0 && text[i] == ' '; --i) text[i] = '\0';
    }
    return *error;
}

// ", ".join(str(item) for item in list) as a new str.
PyObject* joined(PyObject* list)
{
    const Py_ssize_t n = PyList_GET_SIZE(list);
    // A new list starts with null slots, which its deallocation tolerates, so the early return in
    // the loop may leave it partly filled.
    OwnedRef texts(PyList_New(n));
    if (!texts) return nullptr;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* text = PyObject_Str(PyList_GET_ITEM(list, i));
        if (text == nullptr) return nullptr;
        // PyList_SET_ITEM takes over the reference PyObject_Str created, so `text` must not be
        // released here.
        PyList_SET_ITEM(texts.get(), i, text);
    }
    OwnedRef separator(PyUnicode_FromString(", "));
    if (!separator) return nullptr;
    return PyUnicode_Join(separator.get(), texts.get());
}

int log_list(PyObject* module, const char* format, PyObject* list)
{
    const int on = logging_on(module);
    // Logging off gives 0, which the callers take as success, and an error passes on as a negative
    // number. The join comes after this test because the list can hold a text for each of kMaxRows
    // rows.
    if (on <= 0) return on;
    OwnedRef text(joined(list));
    if (!text) return -1;
    return log_line(module, LogLevel::warning, format, text.get());
}

// Binds (indexp, option) and checks the option's enumeration.
int phase_and_option(const char* function, PyObject* module, PyObject* args, PyObject* kwargs, PyObject** values,
                     std::int32_t* indexp)
{
    static const char* const kNames[] = {"indexp", "option"};
    if (bind_arguments({function, kNames, 2, 2}, args, kwargs, values) < 0) return -1;
    std::int32_t index = 0;
    if (to_index(values[0], &index) < 0) return -1;
    *indexp = one_based(index);
    // The callers hand values[1] to member_keyword next, so a member of another enumeration has to
    // be stopped here.
    return require_member(module, values[1], "InteractionVariable");
}

}  // namespace

const char tqlpar_doc[] =
    "tqlpar(int indexp, option)\n\n"
    "List the excess Gibbs-energy (InteractionVariable.G) or magnetic (InteractionVariable.M)\n"
    "parameters of phase `indexp` (zero-based) as text rows: a tuple (number of rows, texts,\n"
    "lengths).";

PyObject* tqlpar(PyObject* module, PyObject* args, PyObject* kwargs)
{
    PyObject* values[2];
    std::int32_t indexp = 0;
    if (phase_and_option("tqlpar", module, args, kwargs, values, &indexp) < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[1]));
    if (!keyword) return nullptr;
    if (log_line(module, LogLevel::debug, "memset(chrpar, 0, 15999*156)") < 0) return nullptr;

    std::int32_t nopar = 0;
    std::int32_t error = 0;
    read_parameter_list(indexp, keyword.get(), &nopar, &error);
    if (log_line(module, LogLevel::debug, "tqlpar(%d, \"%s\", &nopar, &(chrpar[0]), lgtpar, &error)", indexp,
                 text_data(keyword.get())) < 0)
        return nullptr;
    if (error != 0) return raise_core_error(module, error);
    // The count is tested before it sizes the lists and bounds the loop: a larger one would read
    // past parameter_rows, and PyList_New refuses a negative one with a less telling error.
    if (nopar < 0 || nopar > kMaxRows) return count_refused("tqlpar", "nopar", nopar, kMaxRows);

    OwnedRef texts(PyList_New(nopar));
    OwnedRef lengths(PyList_New(nopar));
    if (!texts || !lengths) return nullptr;
    for (std::int32_t i = 0; i < nopar; ++i) {
        const std::int32_t length = parameter_rows.lengths[static_cast<std::size_t>(i)];
        // The whole row width is accepted, although at most 153 characters are kept. A row
        // reported as 156 long gives a text of 153 characters or fewer and still 156 in `lengths`,
        // so the two lists can differ.
        if (length < 0 || length > kRowWidth) return count_refused("tqlpar", "a row length", length, kRowWidth);
        const char* row = parameter_rows.text.data() + static_cast<std::ptrdiff_t>(i) * kRowWidth;
        const std::size_t kept = strnlen(row, static_cast<std::size_t>(length));
        // With "strict", bytes that are not UTF-8 raise UnicodeDecodeError, which ends the whole
        // call; no rows are returned then.
        PyObject* text = PyUnicode_DecodeUTF8(row, static_cast<Py_ssize_t>(kept), "strict");
        if (text == nullptr) return nullptr;
        PyList_SET_ITEM(texts.get(), i, text);
        PyObject* number = PyLong_FromLong(length);
        if (number == nullptr) return nullptr;
        PyList_SET_ITEM(lengths.get(), i, number);
    }
    if (log_line(module, LogLevel::warning, "// (tqlpar) nopar = %d", nopar) < 0) return nullptr;
    if (log_list(module, "// (tqlpar) chrpar = %U", texts.get()) < 0) return nullptr;
    if (log_list(module, "// (tqlpar) lgtpar = %U", lengths.get()) < 0) return nullptr;
    // N takes over the references that release() gives up, so the tuple becomes the sole owner of
    // both lists; O would add a reference and leak them.
    return Py_BuildValue("(iNN)", nopar, texts.release(), lengths.release());
}

const char tqgpar_doc[] =
    "tqgpar(int indexp, option, int indexx)\n\n"
    "Return the expressions of parameter `indexx` (zero-based) of phase `indexp` (zero-based), of\n"
    "the kind `option` (InteractionVariable): a tuple (number of expressions, values per\n"
    "expression, list of rows).";

PyObject* tqgpar(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "option", "indexx"};
    PyObject* values[3];
    if (bind_arguments({"tqgpar", kNames, 3, 3}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexp = 0;
    std::int32_t indexx = 0;
    // The option sits between the two indexes, so phase_and_option, which binds exactly two
    // arguments, does not fit and its steps are spelled out.
    if (to_index(values[0], &indexp) < 0 || to_index(values[2], &indexx) < 0) return nullptr;
    indexp = one_based(indexp);
    indexx = one_based(indexx);
    if (require_member(module, values[1], "InteractionVariable") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[1]));
    if (!keyword) return nullptr;

    std::array<double, static_cast<std::size_t>(kValueRows) * kValueColumns> vala{};
    std::int32_t noexpr = 0;
    std::int32_t nvala = 0;
    std::int32_t error = 0;
    TQGPAR(&indexp, text_data(keyword.get()), text_length(keyword.get()), &indexx, &noexpr, &nvala, vala.data(),
           &error);
    if (log_line(module, LogLevel::debug, "tqgpar(%d, \"%s\", %d, &noexpr, &nvala, &(vala[0][0]), &error)", indexp,
                 text_data(keyword.get()), indexx) < 0)
        return nullptr;
    if (error != 0) return raise_core_error(module, error);
    // Both limits are needed for the read below: with i up to 19 and j up to 17 the last offset is
    // 19 + 20 * 17 = 359, the end of the 360 values.
    if (noexpr < 0 || noexpr > kValueRows) return count_refused("tqgpar", "noexpr", noexpr, kValueRows);
    if (nvala < 0 || nvala > kValueColumns) return count_refused("tqgpar", "nvala", nvala, kValueColumns);

    OwnedRef rows(PyList_New(noexpr));
    if (!rows) return nullptr;
    for (std::int32_t i = 0; i < noexpr; ++i) {
        PyObject* row = PyList_New(nvala);
        if (row == nullptr) return nullptr;
        // The row joins `rows` before it is filled, so that a failure in the inner loop frees it
        // along with the rest; `row` is a borrowed pointer from here on.
        PyList_SET_ITEM(rows.get(), i, row);
        for (std::int32_t j = 0; j < nvala; ++j) {
            // The block is read column by column, so the values of one expression lie 20 apart:
            // value 2 of expression 1 is at 1 + 20 * 2 = 41.
            PyObject* value = PyFloat_FromDouble(vala[static_cast<std::size_t>(i + kValueRows * j)]);
            if (value == nullptr) return nullptr;
            PyList_SET_ITEM(row, j, value);
        }
    }
    if (log_line(module, LogLevel::warning, "// (tqgpar) noexpr = %d", noexpr) < 0) return nullptr;
    if (log_line(module, LogLevel::warning, "// (tqgpar) nvala = %d", nvala) < 0) return nullptr;
    if (log_list(module, "// (tqgpar) result = %U", rows.get()) < 0) return nullptr;
    return Py_BuildValue("(iiN)", noexpr, nvala, rows.release());
}

const char tqnpar_doc[] =
    "tqnpar(int indexp, option)\n\n"
    "Return the number of excess Gibbs-energy (InteractionVariable.G) or magnetic\n"
    "(InteractionVariable.M) parameters of phase `indexp` (zero-based).";

PyObject* tqnpar(PyObject* module, PyObject* args, PyObject* kwargs)
{
    PyObject* values[2];
    std::int32_t indexp = 0;
    if (phase_and_option("tqnpar", module, args, kwargs, values, &indexp) < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[1]));
    if (!keyword) return nullptr;
    std::int32_t npar = 0;
    std::int32_t error = 0;
    TQNPAR(&indexp, text_data(keyword.get()), text_length(keyword.get()), &npar, &error);
    if (log_line(module, LogLevel::debug, "tqnpar(%d, \"%s\", &npar, &error)", indexp, text_data(keyword.get())) < 0)
        return nullptr;
    if (error != 0) return raise_core_error(module, error);
    // The count sizes no buffer here, but it is held to the same limit as nopar in tqlpar, so a
    // number outside it raises instead of reaching Python.
    if (npar < 0 || npar > kMaxRows) return count_refused("tqnpar", "npar", npar, kMaxRows);
    if (log_line(module, LogLevel::warning, "// (tqnpar) npar = %d", npar) < 0) return nullptr;
    return PyLong_FromLong(npar);
}

const char tqnexc_doc[] =
    "tqnexc(int indexp)\n\n"
    "Return the number of ternary exceptions of phase `indexp` (zero-based); 0 for a phase that\n"
    "is not a mixture phase.";

PyObject* tqnexc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp"};
    PyObject* values[1];
    if (bind_arguments({"tqnexc", kNames, 1, 1}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexp = 0;
    if (to_index(values[0], &indexp) < 0) return nullptr;
    indexp = one_based(indexp);
    if (log_line(module, LogLevel::debug, "int nexc") < 0) return nullptr;
    std::int32_t nexc = 0;
    std::int32_t error = 0;
    TQNEXC(&indexp, &nexc, &error);
    if (log_line(module, LogLevel::debug, "tqnexc(%d, &nexc, &error)", indexp) < 0) return nullptr;
    if (error != 0) return raise_core_error(module, error);
    if (nexc < 0 || nexc > kMaxTernaryDesignations) {
        return count_refused("tqnexc", "nexc", nexc, kMaxTernaryDesignations);
    }
    if (log_line(module, LogLevel::warning, "// (tqnexc) nexc = %d", nexc) < 0) return nullptr;
    return PyLong_FromLong(nexc);
}

const char tqektm_doc[] =
    "tqektm(int indexp, int indexe)\n\n"
    "Return ternary exception `indexe` of phase `indexp` (both zero-based) as a tuple of three\n"
    "lists: its four indexes (zero-based), the type of each of its three designations (1 K,\n"
    "2 M, 3 otherwise) and the number attached to each (-1 for types 1 and 2).";

PyObject* tqektm(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexe"};
    PyObject* values[2];
    if (bind_arguments({"tqektm", kNames, 2, 2}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexes[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (to_index(values[i], &indexes[i]) < 0) return nullptr;
        indexes[i] = one_based(indexes[i]);
    }
    if (log_line(module, LogLevel::debug, "int XXX") < 0) return nullptr;
    std::int32_t indexn[4] = {0, 0, 0, 0};
    std::int32_t indext[3] = {0, 0, 0};
    std::int32_t indexa[3] = {0, 0, 0};
    std::int32_t error = 0;
    TQEKTM(&indexes[0], &indexes[1], indexn, indext, indexa, &error);
    if (log_line(module, LogLevel::debug, "tqektm(%d, %d, indexn, indext, indexa, &error)", indexes[0], indexes[1]) < 0)
        return nullptr;
    if (error != 0) return raise_core_error(module, error);
    if (log_line(module, LogLevel::warning, "// (tqektm) nexc = %d", 3) < 0) return nullptr;
    // Only indexn is shifted back to zero-based, 1 2 3 4 becoming 0 1 2 3. The types and the
    // attached numbers go out as the core gave them.
    for (std::int32_t& n : indexn) n -= 1;
    // The inner brackets make three lists of 4, 3 and 3 ints in one tuple; the ten arguments must
    // keep that order, since the language does not check them against the format.
    return Py_BuildValue("([iiii][iii][iii])", indexn[0], indexn[1], indexn[2], indexn[3], indext[0], indext[1],
                         indext[2], indexa[0], indexa[1], indexa[2]);
}

}  // namespace qv::basic
