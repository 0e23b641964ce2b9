// Reading the core's kept message through TQERR: for the exceptions of every wrapper and for tqerr.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>

namespace qv::basic {

inline constexpr std::size_t kMessageLineCount = 3;
inline constexpr std::size_t kMessageFieldWidth = 80;

using MessageLines = char[kMessageLineCount][kMessageFieldWidth];

// Fills `lines` with the three kept message lines, each a terminated text: the leading blank and
// the whole 77-character line, trailing blanks removed. Stores and returns TQERR's status.
std::int32_t read_error_lines(MessageLines& lines, std::int32_t* status);

// None for the number 0; otherwise the three lines, each stripped at both ends, joined by `sep`.
// The text is the core's last kept message whatever non-zero number is given.
PyObject* get_error_message(PyObject* module, std::int32_t number, const char* sep);

PyObject* tqerr(PyObject* module, PyObject* unused);
extern const char tqerr_doc[];

}  // namespace qv::basic
