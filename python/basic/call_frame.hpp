// The call frame every wrapper shares: module-namespace lookups, option tests, call log lines,
// core errors as QuorvinError, and the trimming of the core's text fields.
//
// Each wrapper receives the module object as `self`; the names it uses (`_logging_enabled`,
// `_quorvin_logger`, `QuorvinError`, the enumerations) are looked up in the module namespace
// at the moment of use, so a caller who rebinds one is heard.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>

namespace qv::basic {

// Width of the core's name, unit, status and model fields.
inline constexpr std::size_t kNameFieldWidth = 28;

// A name of the module namespace (borrowed), or nullptr with NameError set.
PyObject* module_name(PyObject* module, const char* name);

// 1 while call logging is on, 0 while off, -1 on error.
int logging_on(PyObject* module);

enum class LogLevel { debug, warning };

// Writes one call log line made from a PyUnicode_FromFormat format, only while logging is on;
// nothing is formatted while it is off.
int log_line(PyObject* module, LogLevel level, const char* format, ...);

// Writes an already built line (a str) while logging is on.
int log_text(PyObject* module, LogLevel level, PyObject* text);

// Tests that `object` is a member of the enumeration `enumeration` (looked up in the module
// namespace) and raises the enumeration's TypeError otherwise.
int require_member(PyObject* module, PyObject* object, const char* enumeration);

// The member's name as ASCII bytes: the keyword the core is given. New reference.
PyObject* member_keyword(PyObject* member);

// Raises QuorvinError(number, message) and records it as the last core error; returns nullptr.
PyObject* raise_numbered_error(PyObject* module, PyObject* number, PyObject* message);

// Raises QuorvinError(status, message) with the message read through TQERR; returns nullptr.
PyObject* raise_core_error(PyObject* module, std::int32_t status);

// Cuts a blank-padded text field of `width` bytes for Python: a NUL at its last byte, then the
// trailing blanks before it replaced by NULs. Leading blanks stay.
void trim_field(char* field, std::size_t width);

// The bytes of a terminated text as a new str, decoded as UTF-8 in strict mode.
PyObject* tounicode(const char* text);

}  // namespace qv::basic
