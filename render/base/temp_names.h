// Names of the rendering module's temporary files: "TQP" and a number, ".tmp", made unique by
// creating the file in the first temporary-directory candidate that takes it.
#pragma once

#include "platform/win32/types.h"

constexpr int kTempDirectoryCandidates = 4;

// The directories temporary files may lie in, in the order they are tried: the temporary
// path, the Windows directory, the system directory and the current directory. Each is kept
// without a trailing backslash; one that cannot be had is left empty.
struct TempDirectories {
    WCHAR names[kTempDirectoryCandidates][MAX_PATH];
};
void tmpf_GetTempDirectories(TempDirectories* out);

// Creates a new empty file named by `prefix` (none: "TQP") in the first candidate that takes
// one and puts its path into `buffer` (MAX_PATH characters): 0. Without one, -1 and an empty
// buffer: no fixed name stands in, since one shared by every job could be taken or planted.
int MakeTempFileName(WCHAR* buffer, const WCHAR* prefix);
int MakeDefaultTempFileName(WCHAR* buffer);

// Whether `path` names a file as MakeDefaultTempFileName makes them: "TQP", one to four
// hexadecimal digits and ".tmp", directly inside one of the candidates (names compared
// without regard to case).
bool tmpf_IsOwnTempName(const WCHAR* path, const TempDirectories* directories);
