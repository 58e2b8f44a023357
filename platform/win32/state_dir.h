// The directory where the platform keeps the machine's state (registry, drive roots).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace win32 {

// Name of the environment variable that names the state directory.
inline constexpr const char* kStateDirectoryVariable = "PACKAGE_STATE_DIR";

// The state directory (created with owner-only rights on first use): the path set by
// set_state_directory, else the environment variable, else a per-user directory below
// $HOME. Never ends in a slash.
std::string state_directory();

// Switches the process to another state directory (tests use a fresh temporary one each);
// an empty path goes back to the environment's choice. State kept in memory is reread.
void set_state_directory(const std::string& path);

// Changes whenever the state directory is switched, so that caches know to reload.
std::uint64_t state_directory_generation();

// Creates a directory and its parents with owner-only rights; true when it exists after.
bool make_directories(const std::string& path);

// The Windows error of a failed write of saved state, from its errno: ERROR_DISK_FULL when
// the disk is full or the file may grow no further, ERROR_ACCESS_DENIED when the place is
// read-only or forbidden, ERROR_WRITE_FAULT for anything else.
DWORD state_write_error(int posix_error);

// Windows paths here: "c:\\dir\\file" lies below <state>/drives/c/, and a rooted path
// without a drive ("\\usr\\lib\\x.so") is the POSIX absolute path of the same name, so that
// paths the platform hands out (module file names) map back. ".." never climbs above a
// drive root. A relative path stays relative. Empty for a path that cannot be mapped
// (UNC shares, device names, empty text). Below a drive root names are found case-blind: a
// part that differs from a stored name only in case names the stored one (ASCII letters
// folded), and a part not found keeps its case.
std::string native_path(std::u16string_view windows_path);

// The Windows form of a POSIX path: below a drive root it becomes "c:\\...", else "\\...".
std::u16string windows_path(const std::string& native);

// A new, empty directory below $TMPDIR (or /tmp) with owner-only rights; empty on failure.
// For tests, which give each case its own state directory.
std::string create_temporary_directory(const char* prefix);

// Removes a directory and everything below it, without following symbolic links.
void remove_directory_tree(const std::string& path);

}  // namespace win32
