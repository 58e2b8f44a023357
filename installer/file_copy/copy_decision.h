// Whether a file of the medium replaces the installed one: by the "FileVersion" strings when
// both sides carry version information, by the last-write times otherwise.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

// 1 when A is greater, -1 when smaller, 0 when equal: fields up to "." or "," read with atoi
// (an empty field is 0), so "1,0,0,5" > "1.0.0.4" and "1.2" == "1.2.0" < "1.2.1".
int inst_CompareVersions(std::string_view a, std::string_view b);

// The "FileVersion" string of a file (read from an expanded temporary copy, deleted after),
// in the first translation of its table; false when it has none.
bool inst_VersionString(LONG platform_class, std::string_view path, std::string& version);
// A ".dll" is versioned when an expanded temporary copy has version information; a ".drv" or
// ".exe" always is; any other file is not. False when the copy cannot be made.
bool inst_IsVersioned(LONG platform_class, std::string_view path, bool& versioned);
// The last-write time of a file, or of its expanded temporary copy when only the compressed
// name exists.
bool inst_LastWriteTime(LONG platform_class, std::string_view path, FILETIME& time);

// What the copy decision is given of the file.
struct CopyQuery {
    std::string source_folder;
    std::string target_folder;
    std::string file;
    bool no_subfolder = false;   // decide against the target folder itself
    std::string monitor_file;    // the INF's language monitor file: never in the version subfolder
};
// False when the decision cannot be made; otherwise `copy` says whether the source replaces
// the installed file (a missing one is always copied).
bool inst_DecideCopy(LONG platform_class, const CopyQuery& query, bool& copy);
