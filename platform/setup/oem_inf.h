// Staging INFs: SetupCopyOEMInfA copies a driver's INF into the Windows "INF" folder as
// "oem<n>.inf" and records the folder its files come from; the same INF staged again keeps its
// name. The package functions find drivers among the staged INFs.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

constexpr DWORD SPOST_NONE = 0;
constexpr DWORD SPOST_PATH = 1;
constexpr DWORD SPOST_URL = 2;

extern "C" {
// The INF `SourceInfFileName` staged; with SPOST_PATH its files come from
// `OEMSourceMediaLocation` (null: the INF's own folder). The staged path goes to the
// caller's buffer when one is given (the size needed, terminator counted, in *RequiredSize; a short buffer fails
// with ERROR_INSUFFICIENT_BUFFER, after staging), and *DestinationInfFileNameComponent points
// at its file name. A missing INF fails with ERROR_FILE_NOT_FOUND, another media type with
// ERROR_INVALID_PARAMETER. No copy style changes anything here.
BOOL SetupCopyOEMInfA(LPCSTR SourceInfFileName, LPCSTR OEMSourceMediaLocation, DWORD OEMSourceMediaType,
                      DWORD CopyStyle, LPSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,
                      LPDWORD RequiredSize, LPSTR* DestinationInfFileNameComponent);
}

// The staged path of an INF, staging it unless an equal one is staged; empty with the last
// error set on failure.
std::string setup_StageInf(const std::string& source_inf, const std::string& source_folder);
// The staged INFs, in the order of their numbers.
std::vector<std::string> setup_StagedInfs();
// The folder a staged INF's files come from; empty for a file that is not staged.
std::string setup_StagedInfSource(const std::string& staged_inf);
