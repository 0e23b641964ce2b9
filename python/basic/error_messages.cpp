// The kept message of the core as Python text: read_error_lines, get_error_message and tqerr.
#include "error_messages.hpp"

#include <cstring>

#include "call_frame.hpp"
#include "owned_ref.hpp"
#include "quorvin/tq.h"

namespace qv::basic {
namespace {

// A message line is one blank and 77 characters; the 77th is kept, since a line of the full
// width would otherwise lose the end of its last word.
constexpr std::size_t kLineEnd = 78;

PyObject* decoded_line(const char* line, bool stripped)
{
    OwnedRef text(tounicode(line));
    if (!text || !stripped) return text.release();
    return PyObject_CallMethod(text.get(), "strip", nullptr);
}

// The three lines joined by `sep`, each stripped or left as read.
PyObject* joined_lines(const MessageLines& lines, const char* sep, bool stripped)
{
    OwnedRef separator(PyUnicode_FromString(sep));
    OwnedRef parts(PyList_New(0));
    if (!separator || !parts) return nullptr;
    for (const char* line : lines) {
        OwnedRef text(decoded_line(line, stripped));
        if (!text || PyList_Append(parts.get(), text.get()) < 0) return nullptr;
    }
    return PyUnicode_Join(separator.get(), parts.get());
}

}  // namespace

std::int32_t read_error_lines(MessageLines& lines, std::int32_t* status)
{
    char work[kMessageLineCount][kMessageFieldWidth];
    TQERR(&work[0][0], static_cast<std::int64_t>(kMessageFieldWidth), status);
    for (std::size_t k = 0; k < kMessageLineCount; ++k) {
        char* line = work[k];
        line[kMessageFieldWidth - 1] = '\0';
        trim_field(line, kLineEnd + 1);
        const std::size_t length = std::strlen(line);
        std::memcpy(lines[k], line, length + 1);
    }
    return *status;
}

PyObject* get_error_message(PyObject* module, std::int32_t number, const char* sep)
{
    if (number == 0) Py_RETURN_NONE;
    MessageLines lines;
    std::int32_t status = 0;
    read_error_lines(lines, &status);
    if (log_line(module, LogLevel::debug, "tqerr(&msg, &error)") < 0) return nullptr;
    return joined_lines(lines, sep, true);
}

const char tqerr_doc[] =
    "tqerr()\n\n"
    "Return the message the core keeps: the text of its last error, or the banner after tqcprt.\n"
    "The three lines, each stripped of white space, are joined by single blanks.";

PyObject* tqerr(PyObject* module, PyObject*)
{
    if (log_line(module, LogLevel::debug, "char msg[3][80]") < 0) return nullptr;
    MessageLines lines;
    std::int32_t status = 0;
    read_error_lines(lines, &status);
    if (log_line(module, LogLevel::debug, "tqerr(msg[0][0], &error)") < 0) return nullptr;
    const int on = logging_on(module);
    if (on < 0) return nullptr;
    if (on != 0) {
        OwnedRef raw(joined_lines(lines, " ", false));
        if (!raw || log_line(module, LogLevel::warning, "// (tqerr) result = %U", raw.get()) < 0) return nullptr;
    }
    return joined_lines(lines, " ", true);
}

}  // namespace qv::basic
