// What the file calls' sources share: Windows paths mapped below the state directory and the
// Windows errors of POSIX failures.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace win32::detail {

// The native path of a Windows name, or empty with the last error set.
std::string map_path(LPCWSTR name);
// ENOENT means the file is missing when its folder exists, else the path is.
DWORD missing_error(const std::string& path);
DWORD error_from_errno(int e);

}  // namespace win32::detail
