// TQWASC: writing the data now held by the core as an ASCII data-file.
#include <cstdint>
#include <string_view>

#include "data/data_model.hpp"
#include "data/datafile_writer.hpp"
#include "interface/frame.hpp"
#include "messages/error_reporter.hpp"
#include "platform/file_units.hpp"
#include "platform/fixed_text.hpp"
#include "platform/record_io.hpp"
#include "quorvin/tq.h"
#include "setup/interface_state.hpp"

namespace qv {
namespace {

constexpr std::int32_t kWriteFailedError = 109;
constexpr std::int32_t kValueTooWideError = 1026;

std::string_view trimmed_name(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

void report_unopened(std::string_view name, std::int32_t* info)
{
    if (name.empty()) return report_error(107, " ", 1, 0, info);
    report_error(107, name, static_cast<std::int32_t>(name.size()), 0, info);
}

// The records of the data-file unit that the reader left unread, without trailing blanks.
bool copy_unread_records(std::int32_t from)
{
    char line[kMaxFreeRecordLength];
    for (;;) {
        std::size_t length = 0;
        if (read_record(from, line, sizeof line, &length) != IoResult::ok) return true;
        const std::string_view record = std::string_view(line, sizeof line).substr(0, static_cast<std::size_t>(last_nonblank({line, length})));
        if (write_record(kDatafileWriteUnit, record) != IoResult::ok) return false;
    }
}

void write_datafile(std::string_view name, std::int32_t* info)
{
    if (!data_file_flags.ascii_flag) return report_error(1000, " ", 1, 0, info);

    // Every record is formed before the file is touched, so that a value no field can hold
    // leaves an existing file as it was.
    const WriteOutcome check = write_ascii_datafile(kDatafileWriteUnit, true);
    if (check.status == WriteStatus::value_too_wide) return report_error(kValueTooWideError, " ", 1, check.record, info);

    // Writing over the data-file still open for reading would take its unread records away.
    const std::int32_t source = interface_state.datafile_unit;
    const bool copy = source != kDatafileWriteUnit && source > 0 && unit_is_open(source);
    if (name.empty() || (copy && unit_is_file(source, name))) return report_unopened(name, info);
    // The records go to a new file that replaces the old one only once all of them are out, so
    // that a full disk or a size limit leaves the old file as it was.
    if (!open_replacement_unit(kDatafileWriteUnit, name)) return report_unopened(name, info);

    bool written = write_ascii_datafile(kDatafileWriteUnit, false).status == WriteStatus::written;
    if (written && copy) written = copy_unread_records(source);
    const ReplaceResult finished = finish_replacement(kDatafileWriteUnit, written);
    if (!written || finished == ReplaceResult::write_failed) {
        return report_error(kWriteFailedError, " ", 1, kDatafileWriteUnit, info);
    }
    if (finished == ReplaceResult::close_failed) report_error(108, " ", 1, kDatafileWriteUnit, info);
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQWASC(const char* FILE, int64_t FILE_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQWASC", StateNeed::data_read, INFO)) return;
    write_datafile(trimmed_name(field_view(FILE, FILE_len)), INFO);
}
