// File-system steps of a write that replaces a file whole (see file_replacement.hpp).
#include "platform/file_replacement.hpp"

#include <cerrno>

#if defined(_WIN32)
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

// Links followed before the path is taken as it stands (the system's own loop limit).
constexpr int kMaxLinkSteps = 40;
// Names tried for a new file before giving up.
constexpr int kMaxTempAttempts = 100;

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of(
#if defined(_WIN32)
        "/\\:"
#else
        "/"
#endif
    );
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string sibling_name(const std::string& target, int attempt)
{
#if defined(_WIN32)
    const int pid = _getpid();
#else
    const int pid = static_cast<int>(::getpid());
#endif
    // A short name, so that a long target name cannot push it beyond the system's limit.
    return folder_of(target) + "/.qv_write_" + std::to_string(pid) + "_" + std::to_string(attempt) + ".tmp";
}

}  // namespace

std::string resolve_links(const std::string& path)
{
#if defined(_WIN32)
    return path;
#else
    std::string current = path;
    for (int step = 0; step < kMaxLinkSteps; ++step) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char buffer[4096];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return current;
        const std::string link(buffer, static_cast<std::size_t>(length));
        current = link.front() == '/' ? link : folder_of(current) + "/" + link;
    }
    return current;
#endif
}

ReplaceTarget replace_target_of(const std::string& path)
{
#if defined(_WIN32)
    struct _stat64 info;
    if (_stat64(path.c_str(), &info) != 0) return errno == ENOENT ? ReplaceTarget::missing : ReplaceTarget::read_only;
    if ((info.st_mode & _S_IFMT) != _S_IFREG) return ReplaceTarget::stream;
    return (info.st_mode & _S_IWRITE) != 0 ? ReplaceTarget::regular : ReplaceTarget::read_only;
#else
    struct stat info;
    // A path that cannot be examined for another reason than its absence is not written.
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? ReplaceTarget::missing : ReplaceTarget::read_only;
    if (!S_ISREG(info.st_mode)) return ReplaceTarget::stream;
    return ::access(path.c_str(), W_OK) == 0 ? ReplaceTarget::regular : ReplaceTarget::read_only;
#endif
}

int create_sibling_file(const std::string& target, std::string* temp_path)
{
#if defined(_WIN32)
    for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
        const std::string name = sibling_name(target, attempt);
        const int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            *temp_path = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
#else
    struct stat info;
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // The mode a file created under this name would get; the umask applies.
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
        const std::string name = sibling_name(target, attempt);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // The umask must not narrow the mode the replaced file had.
        if (exists && ::fchmod(fd, mode) != 0) {
            const int saved = errno;
            ::close(fd);
            ::unlink(name.c_str());
            errno = saved;
            return -1;
        }
        *temp_path = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
#endif
}

bool sync_descriptor(int fd, bool regular)
{
    if (!regular) return true;
#if defined(_WIN32)
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool rename_over(const std::string& from, const std::string& to)
{
#if defined(_WIN32)
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
#else
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The folder's entry is made lasting too; a folder that cannot be synced keeps the rename.
    const int folder = ::open(folder_of(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
#endif
}

}  // namespace qv
