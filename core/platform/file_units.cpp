// Numbered file units: a fixed table of connections between unit numbers and C streams.
//
// Every file is opened in binary mode and read and written in place, the way a sequential unit
// behaves: a unit is positioned at the start of its file, reads move forward, and the first write
// after opening or after a read cuts the file at the current position, so a write replaces
// whatever followed. A file that must exist is opened for reading only and never written, so that
// an error message or a listing sent to the unit of a data-file being read cannot replace it. Text records end in LF on every platform; on reading, a CR
// before the LF and a Ctrl-Z at the very end of the file are dropped, so files written on
// Windows read the same.
//
// A unit opened for a replacement is the exception: it writes a new file beside the target, which
// becomes the target by a rename only once it is whole, so that a failed write never cuts a file.
#include "platform/file_units.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/file_replacement.hpp"

#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

enum class LastOperation { none, read, write };

struct UnitConnection {
    bool in_use = false;
    std::int32_t unit = 0;
    std::FILE* file = nullptr;
    AccessForm form = AccessForm::formatted;
    bool read_only = false;
    LastOperation last = LastOperation::none;
    // A replacement: the file written (a new one beside the target, or the target itself when
    // it is a device or a FIFO) and the target the new one is renamed over (empty in place).
    bool replacing = false;
    std::string temp_path;
    std::string target_path;
};

// Longest path accepted; std::fopen needs a terminated copy of the caller's text.
constexpr std::size_t kMaxPathLength = 4096;

constexpr int kCarriageReturn = '\r';
constexpr int kEndOfFileMark = 0x1A;  // Ctrl-Z

UnitConnection connections[kMaxOpenUnits];

UnitConnection* find_connection(std::int32_t unit)
{
    for (UnitConnection& c : connections) {
        if (c.in_use && c.unit == unit) return &c;
    }
    return nullptr;
}

UnitConnection* free_connection()
{
    for (UnitConnection& c : connections) {
        if (!c.in_use) return &c;
    }
    return nullptr;
}

bool file_exists(const char* path)
{
#if defined(_WIN32)
    struct _stat64 info;
    return _stat64(path, &info) == 0;
#else
    struct stat info;
    return ::stat(path, &info) == 0;
#endif
}

// Opens an existing file, refusing anything but a regular file: a folder or a device holds no
// records, and a FIFO would hold the open, and then every read, until a writer came. The open
// itself does not wait.
std::FILE* open_regular(const char* path, bool for_writing)
{
#if defined(_WIN32)
    std::FILE* f = std::fopen(path, for_writing ? "r+b" : "rb");
    if (f == nullptr) return nullptr;
    struct _stat64 info;
    if (_fstat64(_fileno(f), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(f);
        errno = EINVAL;
        return nullptr;
    }
    return f;
#else
    const int fd = ::open(path, (for_writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, for_writing ? "r+b" : "rb");
    if (f == nullptr) ::close(fd);
    return f;
#endif
}

// Opens for reading and writing; an existing file that may only be read is opened read-only,
// so read-only files can still be read.
std::FILE* open_existing(const char* path, bool* read_only)
{
    *read_only = false;
    std::FILE* f = open_regular(path, true);
    if (f == nullptr && errno != ENOENT) {
        f = open_regular(path, false);
        *read_only = f != nullptr;
    }
    return f;
}

// The C library requires a positioning call between a read and a following write or the
// reverse; fseek to the current position also flushes and drops the read-ahead.
bool prepare_read(UnitConnection& c)
{
    if (c.last == LastOperation::write) {
        if (std::fseek(c.file, 0, SEEK_CUR) != 0) return false;
    }
    c.last = LastOperation::read;
    return true;
}

bool truncate_here(std::FILE* f)
{
    const long position = std::ftell(f);
    if (position < 0) return false;
#if defined(_WIN32)
    return _chsize_s(_fileno(f), position) == 0;
#else
    return ftruncate(fileno(f), static_cast<off_t>(position)) == 0;
#endif
}

bool prepare_write(UnitConnection& c)
{
    if (c.read_only) return false;
    if (c.last != LastOperation::write) {
        if (std::fseek(c.file, 0, SEEK_CUR) != 0) return false;
        if (!truncate_here(c.file)) return false;
    }
    c.last = LastOperation::write;
    return true;
}

void put_length(unsigned char* out, std::uint32_t n)
{
    out[0] = static_cast<unsigned char>(n & 0xFFu);
    out[1] = static_cast<unsigned char>((n >> 8) & 0xFFu);
    out[2] = static_cast<unsigned char>((n >> 16) & 0xFFu);
    out[3] = static_cast<unsigned char>((n >> 24) & 0xFFu);
}

std::uint32_t get_length(const unsigned char* in)
{
    return static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
           (static_cast<std::uint32_t>(in[2]) << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
}

// Opens an existing device or FIFO for writing. The open never waits: a FIFO without a reader
// fails rather than holding the call.
std::FILE* open_stream_for_writing(const char* path)
{
#if defined(_WIN32)
    return std::fopen(path, "wb");
#else
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) ::close(fd);
    return f;
#endif
}

std::FILE* open_sibling_file(const std::string& target, std::string* temp_path)
{
    const int fd = create_sibling_file(target, temp_path);
    if (fd < 0) return nullptr;
#if defined(_WIN32)
    std::FILE* f = _fdopen(fd, "w+b");
    if (f == nullptr) _close(fd);
#else
    std::FILE* f = ::fdopen(fd, "w+b");
    if (f == nullptr) ::close(fd);
#endif
    if (f == nullptr) std::remove(temp_path->c_str());
    return f;
}

// Closes a replacement's file; the new file becomes the target only when `keep` and every step
// before the rename succeeded.
ReplaceResult end_replacement(UnitConnection& c, bool keep)
{
    const bool in_place = c.target_path.empty();
#if defined(_WIN32)
    const int fd = _fileno(c.file);
#else
    const int fd = fileno(c.file);
#endif
    bool written = keep && std::fflush(c.file) == 0 && !std::ferror(c.file) && sync_descriptor(fd, !in_place);
    const bool closed = std::fclose(c.file) == 0;
    if (!in_place) {
        written = written && closed && rename_over(c.temp_path, c.target_path);
        if (!written) std::remove(c.temp_path.c_str());
    }
    c = UnitConnection{};
    if (keep && !written) return ReplaceResult::write_failed;
    return closed ? ReplaceResult::done : ReplaceResult::close_failed;
}

}  // namespace

bool open_replacement_unit(std::int32_t unit, std::string_view path)
{
    if (!close_unit(unit)) return false;
    if (path.empty() || path.size() >= kMaxPathLength) return false;
    // A name with an embedded NUL would name a different file than the caller named.
    if (path.find('\0') != std::string_view::npos) return false;
    UnitConnection* c = free_connection();
    if (c == nullptr) return false;

    const std::string target = resolve_links(std::string(path));
    std::string temp_path;
    std::FILE* f = nullptr;
    switch (replace_target_of(target)) {
    case ReplaceTarget::read_only:
        return false;
    case ReplaceTarget::stream:
        f = open_stream_for_writing(target.c_str());
        break;
    case ReplaceTarget::missing:
    case ReplaceTarget::regular:
        f = open_sibling_file(target, &temp_path);
        break;
    }
    if (f == nullptr) return false;

    c->in_use = true;
    c->unit = unit;
    c->file = f;
    c->form = AccessForm::formatted;
    // Nothing to cut: the new file is empty, and a device cannot be cut.
    c->last = LastOperation::write;
    c->replacing = true;
    if (!temp_path.empty()) {
        c->temp_path = temp_path;
        c->target_path = target;
    }
    return true;
}

ReplaceResult finish_replacement(std::int32_t unit, bool keep)
{
    UnitConnection* c = find_connection(unit);
    if (c == nullptr || !c->replacing) return ReplaceResult::write_failed;
    return end_replacement(*c, keep);
}

bool open_unit(std::int32_t unit, std::string_view path, OpenStatus status, AccessForm form)
{
    if (!close_unit(unit)) return false;
    if (path.empty() || path.size() >= kMaxPathLength) return false;
    UnitConnection* c = free_connection();
    if (c == nullptr) return false;

    char name[kMaxPathLength];
    std::memcpy(name, path.data(), path.size());
    name[path.size()] = '\0';
    // A name with an embedded NUL would open a different file than the caller named.
    if (std::memchr(name, '\0', path.size()) != nullptr) return false;

    std::FILE* f = nullptr;
    bool read_only = false;
    switch (status) {
    case OpenStatus::old_file:
        f = open_regular(name, false);
        read_only = true;
        break;
    case OpenStatus::new_file:
        if (!file_exists(name)) f = std::fopen(name, "w+b");
        break;
    case OpenStatus::unknown:
        f = open_existing(name, &read_only);
        if (f == nullptr && errno == ENOENT) f = std::fopen(name, "w+b");
        break;
    }
    if (f == nullptr) return false;

    c->in_use = true;
    c->unit = unit;
    c->file = f;
    c->form = form;
    c->read_only = read_only;
    c->last = LastOperation::none;
    return true;
}

bool close_unit(std::int32_t unit)
{
    UnitConnection* c = find_connection(unit);
    if (c == nullptr) return true;
    if (c->replacing) return end_replacement(*c, false) == ReplaceResult::done;
    const bool closed = std::fclose(c->file) == 0;
    *c = UnitConnection{};
    return closed;
}

bool unit_is_open(std::int32_t unit)
{
    return unit == kConsoleUnit || find_connection(unit) != nullptr;
}

bool unit_is_file(std::int32_t unit, std::string_view path)
{
    const UnitConnection* c = find_connection(unit);
    if (c == nullptr || path.empty() || path.size() >= kMaxPathLength) return false;
    char name[kMaxPathLength];
    std::memcpy(name, path.data(), path.size());
    name[path.size()] = '\0';
#if defined(_WIN32)
    // Without inode numbers the comparison of device, size and times is the closest test.
    struct _stat64 open_info;
    struct _stat64 named_info;
    if (_fstat64(_fileno(c->file), &open_info) != 0 || _stat64(name, &named_info) != 0) return false;
    return open_info.st_dev == named_info.st_dev && open_info.st_size == named_info.st_size &&
           open_info.st_mtime == named_info.st_mtime && open_info.st_ctime == named_info.st_ctime;
#else
    struct stat open_info;
    struct stat named_info;
    if (::fstat(fileno(c->file), &open_info) != 0 || ::stat(name, &named_info) != 0) return false;
    return open_info.st_dev == named_info.st_dev && open_info.st_ino == named_info.st_ino;
#endif
}

void close_all_units()
{
    for (UnitConnection& c : connections) {
        if (c.in_use && c.replacing) {
            (void)end_replacement(c, false);
            continue;
        }
        if (c.in_use) std::fclose(c.file);
        c = UnitConnection{};
    }
}

IoResult read_record(std::int32_t unit, char* buffer, std::size_t capacity, std::size_t* length)
{
    *length = 0;
    UnitConnection* c = find_connection(unit);
    if (c == nullptr || c->form != AccessForm::formatted) return IoResult::error;
    if (!prepare_read(*c)) return IoResult::error;

    std::FILE* f = c->file;
    std::size_t count = 0;  // characters of the line, stored or not
    int last = 0;           // the last two characters of the line
    int before_last = 0;
    bool line_end = false;
    for (;;) {
        const int ch = std::getc(f);
        if (ch == EOF) break;
        if (ch == '\n') {
            line_end = true;
            break;
        }
        if (count < capacity) buffer[count] = static_cast<char>(ch);
        ++count;
        before_last = last;
        last = ch;
    }
    if (std::ferror(f)) return IoResult::error;
    if (!line_end && count == 0) return IoResult::end_of_file;

    if (count > 0 && last == kCarriageReturn) {
        --count;
        last = before_last;
    }
    if (count > 0 && last == kEndOfFileMark) {
        // Dropped only when nothing follows it in the file.
        bool at_end = !line_end;
        if (line_end) {
            const int next = std::getc(f);
            if (next == EOF) {
                if (std::ferror(f)) return IoResult::error;
                at_end = true;
            } else {
                std::ungetc(next, f);
            }
        }
        if (at_end) {
            --count;
            if (count == 0) return IoResult::end_of_file;
        }
    }

    const std::size_t kept = count < capacity ? count : capacity;
    for (std::size_t i = kept; i < capacity; ++i) buffer[i] = ' ';
    *length = kept;
    return IoResult::ok;
}

IoResult write_record(std::int32_t unit, std::string_view text)
{
    return write_record(unit, text, std::string_view());
}

IoResult write_record(std::int32_t unit, std::string_view head, std::string_view tail)
{
    UnitConnection* c = find_connection(unit);
    std::FILE* f = nullptr;
    if (c != nullptr) {
        if (c->form != AccessForm::formatted) return IoResult::error;
        if (!prepare_write(*c)) return IoResult::error;
        f = c->file;
    } else if (unit == kConsoleUnit) {
        f = stdout;
    } else {
        return IoResult::error;
    }
    for (const std::string_view part : {head, tail}) {
        if (!part.empty() && std::fwrite(part.data(), 1, part.size(), f) != part.size()) {
            return IoResult::error;
        }
    }
    if (std::fputc('\n', f) == EOF) return IoResult::error;
    if (f == stdout && std::fflush(f) != 0) return IoResult::error;
    return IoResult::ok;
}

IoResult read_unformatted_record(std::int32_t unit, void* buffer, std::size_t capacity,
                                 std::size_t* length)
{
    *length = 0;
    UnitConnection* c = find_connection(unit);
    if (c == nullptr || c->form != AccessForm::unformatted) return IoResult::error;
    if (!prepare_read(*c)) return IoResult::error;
    std::FILE* f = c->file;

    unsigned char frame[4];
    const std::size_t got = std::fread(frame, 1, sizeof frame, f);
    if (got == 0 && std::feof(f) && !std::ferror(f)) return IoResult::end_of_file;
    if (got != sizeof frame) return IoResult::error;
    const std::uint32_t n = get_length(frame);

    if (n > capacity) {
        // Move past the record so the unit stays framed, but report the loss.
        std::fseek(f, static_cast<long>(n) + 4, SEEK_CUR);
        return IoResult::error;
    }
    if (n > 0 && std::fread(buffer, 1, n, f) != n) return IoResult::error;
    if (std::fread(frame, 1, sizeof frame, f) != sizeof frame) return IoResult::error;
    if (get_length(frame) != n) return IoResult::error;
    *length = n;
    return IoResult::ok;
}

IoResult write_unformatted_record(std::int32_t unit, const void* data, std::size_t length)
{
    UnitConnection* c = find_connection(unit);
    if (c == nullptr || c->form != AccessForm::unformatted) return IoResult::error;
    if (length > 0xFFFFFFFFu) return IoResult::error;
    if (!prepare_write(*c)) return IoResult::error;
    std::FILE* f = c->file;

    unsigned char frame[4];
    put_length(frame, static_cast<std::uint32_t>(length));
    if (std::fwrite(frame, 1, sizeof frame, f) != sizeof frame) return IoResult::error;
    if (length > 0 && std::fwrite(data, 1, length, f) != length) return IoResult::error;
    if (std::fwrite(frame, 1, sizeof frame, f) != sizeof frame) return IoResult::error;
    return IoResult::ok;
}

}  // namespace qv
