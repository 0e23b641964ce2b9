// Numbered file units: the connections of the core to files and to the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr int kConsoleUnit = 6;   // standard output, flushed after each record
inline constexpr int kMaxOpenUnits = 32;  // connections open at one time

enum class OpenStatus {
    old_file,  // must exist; opened for reading only
    new_file,  // must not exist; created
    unknown,   // opened when it exists, created when not
};

enum class AccessForm {
    formatted,    // text records (lines)
    unformatted,  // binary records framed by 4-byte little-endian lengths
};

enum class IoResult {
    ok,
    end_of_file,
    error,
};

// Connects `unit` to the file `path`. A unit already connected is closed first. Returns
// false when the platform refuses the open, when an existing `path` is not a regular file
// (a folder, a FIFO, a device; the open never waits for a FIFO's writer) or when all
// kMaxOpenUnits connections are in use.
// The file is positioned at its start. An old file is open for reading only, and every write
// to its unit fails; otherwise the file is open for reading and writing (an existing file that
// may only be read, for reading), and the first write after the open or after a read cuts the
// file at the current position, so writing replaces what followed, as on a sequential unit.
// Connecting the console unit to a file sends its records there until the unit is closed.
[[nodiscard]] bool open_unit(std::int32_t unit, std::string_view path, OpenStatus status,
                             AccessForm form);

// Connects `unit` for a write that replaces the file `path` whole, in one step, only once every
// record is out. A symbolic link is followed: the file it points to is replaced and the link
// stays. A regular file (or a missing one) is replaced through a new file in its folder that
// finish_replacement renames over it; a target that exists but is not a regular file (a device,
// a FIFO) is written in place and never replaced. False, with nothing created, when the new file
// cannot be made, when an existing file may not be written, when a FIFO has no reader or when
// all connections are in use.
[[nodiscard]] bool open_replacement_unit(std::int32_t unit, std::string_view path);

enum class ReplaceResult {
    done,
    write_failed,  // a record, the flush or the sync failed, or the rename; the target is as it was
    close_failed,  // the platform refused the close; the target is as it was
};

// Ends a replacement begun by open_replacement_unit: with `keep`, flushes and syncs the new file
// and renames it over the target; without, or on any failure, removes the new file.
[[nodiscard]] ReplaceResult finish_replacement(std::int32_t unit, bool keep);

// Disconnects `unit`, keeping the file (a replacement not yet finished is dropped). Closing a unit that is not connected succeeds, as
// does closing the console; false only when the platform reports a failure.
[[nodiscard]] bool close_unit(std::int32_t unit);

// Whether `unit` is connected (the console always is).
[[nodiscard]] bool unit_is_open(std::int32_t unit);

// Whether `unit` is connected to the file that `path` names (the same file, however named);
// false when either cannot be examined.
[[nodiscard]] bool unit_is_file(std::int32_t unit, std::string_view path);

// Disconnects every unit but the console (test set-up).
void close_all_units();

// Reads the next record (line) of a formatted unit into `buffer` of `capacity` characters,
// without its line end; carriage returns before the line end and a trailing Ctrl-Z are
// dropped. The record is blank-padded to `capacity`; a longer one is cut. *length receives
// the characters the record held (before padding, after cutting).
[[nodiscard]] IoResult read_record(std::int32_t unit, char* buffer, std::size_t capacity,
                                   std::size_t* length);

// Writes one record (line) on a formatted unit; the console is flushed after each record. An
// error on a unit open for reading only.
[[nodiscard]] IoResult write_record(std::int32_t unit, std::string_view text);

// Writes one record made of `head` followed by `tail`, without joining them in a buffer.
[[nodiscard]] IoResult write_record(std::int32_t unit, std::string_view head,
                                    std::string_view tail);

// Reads the next unformatted record into `buffer`; *length receives its byte count. A record
// larger than `capacity` is an error (the unit moves past it).
[[nodiscard]] IoResult read_unformatted_record(std::int32_t unit, void* buffer,
                                               std::size_t capacity, std::size_t* length);

// Writes one unformatted record; an error on a unit open for reading only.
[[nodiscard]] IoResult write_unformatted_record(std::int32_t unit, const void* data,
                                                std::size_t length);

}  // namespace qv
