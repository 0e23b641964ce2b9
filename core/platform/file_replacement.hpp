// File-system steps of a write that replaces a file whole: where the new file goes, and what
// kind of thing the target is.
#pragma once

#include <string>

namespace qv {

enum class ReplaceTarget {
    missing,       // nothing of that name yet: created by the rename
    regular,       // a regular file we may write: replaced by the rename
    read_only,     // a regular file we may not write: left alone
    stream,        // a device, a FIFO or the like: written in place, never replaced
};

// The file a path finally names: each symbolic link on the way is followed, so that the file a
// link points to is the one replaced and the link itself stays. A dangling link names the
// missing file it points to. Unchanged on platforms without links or when a link is unreadable.
[[nodiscard]] std::string resolve_links(const std::string& path);

// What `path` (already resolved) is.
[[nodiscard]] ReplaceTarget replace_target_of(const std::string& path);

// Creates a new empty file in the folder of `target`, open for writing, with the permission
// bits of `target` when it exists (otherwise those a new file gets). Returns the descriptor
// and sets *temp_path, or returns -1 (errno set).
[[nodiscard]] int create_sibling_file(const std::string& target, std::string* temp_path);

// Flushes a descriptor's data to the device; true for a descriptor that cannot be synced
// because it is not a file (a device, a FIFO).
[[nodiscard]] bool sync_descriptor(int fd, bool regular);

// Renames `from` over `to` (replacing it), and syncs the folder so that the rename lasts.
[[nodiscard]] bool rename_over(const std::string& from, const std::string& to);

}  // namespace qv
