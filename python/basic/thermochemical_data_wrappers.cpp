// Wrappers of the thermodynamic data of phase constituents, tqgdat and tqcdat, and of the writing
// of the loaded data as an ASCII data-file, tqwasc.
//
// Values cross in the units of the data-file, not in the current units. Indexes are zero-based in
// Python and reach the core plus 1; tqcdat shifts its first selector, the data item, as well.
#include "thermochemical_data_wrappers.hpp"

#include <cstdint>

#include "argument_parsing.hpp"
#include "call_frame.hpp"
#include "data_buffers.hpp"
#include "index_shift.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"
#include "real_values.hpp"

namespace qv::basic {

// Moves stored thermochemical values between Python and the core, and has the core write its data
// to a file. Each wrapper binds and converts its arguments first, so bad input is refused before
// the core is called, then logs the call and only afterwards turns a nonzero info into an
// exception. The two list helpers serve the reading side: one builds the list of floats, the other
// its text for the log. The float helper trusts its count, so the caller has to bound it against
// the array beforehand.
PyObject* float_values(const double* values, std::int32_t count)
{
    OwnedRef list(PyList_New(count));
    if (!list) return nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        PyObject* value = PyFloat_FromDouble(values[i]);
        if (value == nullptr) return nullptr;
        // The list takes over the reference to value, so there is no release here; on an early
        // return the OwnedRef frees the list with what it holds so far.
        PyList_SET_ITEM(list.get(), i, value);
    }
    return list.release();
}

// Makes one str per item and joins them, so [1.0, 2.5] gives "1.0, 2.5" and an empty list gives an
// empty text. The argument must really be a list, as the size and item macros do not check it.
PyObject* joined_items(PyObject* list)
{
    const Py_ssize_t count = PyList_GET_SIZE(list);
    OwnedRef texts(PyList_New(count));
    if (!texts) return nullptr;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* text = PyObject_Str(PyList_GET_ITEM(list, i));
        if (text == nullptr) return nullptr;
        PyList_SET_ITEM(texts.get(), i, text);
    }
    OwnedRef separator(PyUnicode_FromString(", "));
    if (!separator) return nullptr;
    return PyUnicode_Join(separator.get(), texts.get());
}

const char tqgdat_doc[] =
    "tqgdat(int indexp, int indexc, option, int indexr=0)\n\n"
    "Return the stored data of constituent `indexc` of phase `indexp` (both zero-based) as a list\n"
    "of floats, in the units of the data-file (J, K, mol, cm3). `option` is a PhaseConstituentData\n"
    "member: H and S (H298, S298), CP (a, b, c, d of Cp = a + bT + cT2 + d/T2 of range `indexr`,\n"
    "then a coefficient and a heat-capacity exponent per extra term), TT and HT (upper temperature\n"
    "and transition enthalpy of range `indexr`), V (V298 and the volume coefficients), GC (real-gas\n"
    "data), M and MP (magnetic data), CH (charge). `indexr` is zero-based.";

PyObject* tqgdat(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"indexp", "indexc", "option", "indexr"};
    PyObject* values[4];
    // Four parameters, of which the first three are required. If indexr is omitted, values[3] is
    // null and must not be converted.
    if (bind_arguments({"tqgdat", kNames, 4, 3}, args, kwargs, values) < 0) return nullptr;
    std::int32_t indexp = 0;
    std::int32_t indexc = 0;
    std::int32_t indexr = 0;
    if (to_index(values[0], &indexp) < 0 || to_index(values[1], &indexc) < 0) return nullptr;
    // The null test guards the conversion; an omitted indexr keeps its 0 and reaches the core as
    // range 1.
    if (values[3] != nullptr && to_index(values[3], &indexr) < 0) return nullptr;
    if (require_member(module, values[2], "PhaseConstituentData") < 0) return nullptr;
    OwnedRef keyword(member_keyword(values[2]));
    if (!keyword) return nullptr;

    const std::int32_t p1 = one_based(indexp);
    const std::int32_t c1 = one_based(indexc);
    const std::int32_t r1 = one_based(indexr);
    std::int32_t nvalv = 0;
    double result[kDataValues] = {};
    std::int32_t info = 0;
    // The core reports in nvalv how many elements of result it filled, which varies with the
    // option, so the array alone does not tell its used length.
    TQGDAT(&p1, &c1, text_data(keyword.get()), text_length(keyword.get()), &r1, &nvalv, result, &info);
    if (log_line(module, LogLevel::debug, "tqgdat(%d, %d, %R, %d, &nvalv, result, &error)", p1, c1, keyword.get(),
                 r1) < 0)
        return nullptr;
    if (info != 0) return raise_core_error(module, info);
    std::int32_t count = 0;
    // Must stay between the core call and float_values: it checks the reported number against the
    // size of result before anything is read with it.
    if (checked_count("tqgdat", nvalv, kDataValues, &count) < 0) return nullptr;
    OwnedRef list(float_values(result, count));
    if (!list) return nullptr;
    // A negative answer from logging_on falls into the else branch, where the pending exception is
    // noticed. Zero with no exception means logging is off, and the list is returned without a
    // text being made.
    if (logging_on(module) > 0) {
        OwnedRef joined(joined_items(list.get()));
        if (!joined) return nullptr;
        if (log_line(module, LogLevel::warning, "// (tqgdat) result = %U", joined.get()) < 0) return nullptr;
    } else if (PyErr_Occurred()) {
        return nullptr;
    }
    return list.release();
}

const char tqcdat_doc[] =
    "tqcdat(int i1, int i2, int i3, int i4, int i5, double val)\n\n"
    "Change one stored value of a phase constituent or phase to `val`, in the units of the\n"
    "data-file. Every selector is the core's number minus 1: `i1` the data item (0-2 Gibbs-energy\n"
    "data, 3-5 volumes or real-gas data, 6-8 magnetic data, 9-11 excess magnetic parameters,\n"
    "12-14 excess Gibbs-energy parameters, 15 stoichiometry), `i2` to `i4` its indexes, `i5` the\n"
    "phase. The change reaches the next calculation and every miscibility copy of the phase.";

PyObject* tqcdat(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"i1", "i2", "i3", "i4", "i5", "val"};
    PyObject* values[6];
    if (bind_arguments({"tqcdat", kNames, 6, 6}, args, kwargs, values) < 0) return nullptr;
    std::int32_t selector[5];
    // Only the five selectors are shifted; values[5] is the new value and is converted separately.
    // With i1 = 15 and i5 = 0 the core gets 16 and 1.
    for (int i = 0; i < 5; ++i) {
        std::int32_t index = 0;
        if (to_index(values[i], &index) < 0) return nullptr;
        selector[i] = one_based(index);
    }
    double val = 0.0;
    if (to_double(values[5], &val) < 0) return nullptr;

    std::int32_t info = 0;
    // The stored value changes here, before the logging. An exception raised while formatting or
    // logging the call does not undo it.
    TQCDAT(&selector[0], &selector[1], &selector[2], &selector[3], &selector[4], &val, &info);
    if (logging_on(module) > 0) {
        OwnedRef value_text(fixed_six(val));
        if (!value_text) return nullptr;
        if (log_line(module, LogLevel::debug, "tqcdat(%d, %d, %d, %d, %d, %U, &error)", selector[0], selector[1],
                     selector[2], selector[3], selector[4], value_text.get()) < 0)
            return nullptr;
    } else if (PyErr_Occurred()) {
        return nullptr;
    }
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

const char tqwasc_doc[] =
    "tqwasc(str file)\n\n"
    "Write the data now held by the core as an ASCII data-file named `file` (normalised as a\n"
    "pathlib.Path, ASCII only). The data must have been read from an ASCII data-file; the file is\n"
    "refused while it is the data-file still open for reading.";

PyObject* tqwasc(PyObject* module, PyObject* args, PyObject* kwargs)
{
    static const char* const kNames[] = {"file"};
    PyObject* values[1];
    if (bind_arguments({"tqwasc", kNames, 1, 1}, args, kwargs, values) < 0) return nullptr;
    PyObject* file = values[0];
    // The exact type is required, so even a subclass of str is refused. None is let through this
    // test on purpose, to be rejected when the path is made.
    if (file != Py_None && !PyUnicode_CheckExact(file)) {
        PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)", "file",
                     "str", Py_TYPE(file)->tp_name);
        return nullptr;
    }
    // None is refused by the path type itself.
    PyObject* path_class = module_name(module, "Path");
    if (path_class == nullptr) return nullptr;
    // Going through the path class normalises the name before it is checked and encoded:
    // "./out//a.dat" becomes "out/a.dat" on POSIX systems.
    OwnedRef path(PyObject_CallOneArg(path_class, file));
    if (!path) return nullptr;
    OwnedRef text(PyObject_Str(path.get()));
    if (!text) return nullptr;
    // Checks the normalised text, the one that is really passed on, for an embedded null
    // character, which would end the name early for code that reads it as a C string.
    if (check_no_nul(text.get(), "file") < 0) return nullptr;
    OwnedRef name(encode_ascii(text.get()));
    if (!name) return nullptr;

    // Comes before the core call, so a logging failure here means that nothing has been written. A
    // failure of the second log line below leaves the file as the core wrote it.
    if (log_line(module, LogLevel::debug, "char* chr_file = %R", name.get()) < 0) return nullptr;
    std::int32_t info = 0;
    TQWASC(text_data(name.get()), text_length(name.get()), &info);
    if (log_line(module, LogLevel::debug, "tqwasc(chr_file, &error)") < 0) return nullptr;
    if (info != 0) return raise_core_error(module, info);
    Py_RETURN_NONE;
}

}  // namespace qv::basic
