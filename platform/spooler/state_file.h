// Saved spooler state that several processes change: a lock file per store, and files
// replaced whole by rename, so that a reader never sees half a file.
#pragma once

#include <string>

namespace spooler {

// Opens the lock file at `path` (created when missing) and takes its exclusive lock,
// waiting for another process or thread that holds it; -1 with the last error set (as
// state_file_replace sets it) when it cannot be opened.
int state_lock_take(const std::string& path);
// Gives the lock back and closes the file; -1 is ignored.
void state_lock_give(int fd);

// Writes `content` to a temporary file of this thread beside `path` and renames it over
// `path` (nothing when `path` already holds `content`); false, with the old
// file intact, when the new one cannot be written whole: the last error is then
// ERROR_DISK_FULL for a full disk, ERROR_ACCESS_DENIED for a read-only state directory and
// ERROR_WRITE_FAULT otherwise.
bool state_file_replace(const std::string& path, const std::string& content);

}  // namespace spooler
