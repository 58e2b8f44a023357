// Copying files from the medium expanded: on classes 2, 3 and 6 through the system's expand
// tool (its exit code read), otherwise through the LZ functions. Either way the new file is
// written beside the target under a "$$$" name and replaces it only when whole, and it takes
// the source's last-write time, so an installed copy is never lost to a failed expansion and
// a compressed source compares by its shipped time.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

// How long the expand tool may take for one file.
constexpr DWORD kExpandToolWait = 30000;

// Copies "<source folder>\<file>" (or, when that is missing, its compressed name) to
// "<target folder>\<file>", or to a new temporary file in the temporary folder when the target
// folder is empty. The path written, or empty on failure (a temporary file made is deleted).
std::string inst_ExpandedCopy(LONG platform_class, std::string_view source_folder, std::string_view target_folder,
                              std::string_view file);
// Copies one file (INF placement): the source or its compressed name to the target path.
bool inst_CopyOneFile(LONG platform_class, std::string_view source, std::string_view target);
