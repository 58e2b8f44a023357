// The temporary-file register: one machine key per temporary file of the rendering module,
// so that a file left by a job that died is deleted at the next document start.
//
// A file's key is <base>TempFile\<its path with "/" for "\">, its default value the local time
// it was registered as "[%04d,%02d/%02d,%02d:%02d:%02d]".
#pragma once

#include "platform/win32/types.h"

constexpr DWORD kTempRegisterBaseChars = 127;
// The base until the model data names the driver's key.
constexpr WCHAR kTempRegisterDefaultBase[] = u"Software\\Tadi Brelt\\TQ KVR Printer Driver\\";

// Stores the base (the driver's registry key path of the model data) under lock 2, with a
// closing backslash added when it has none. A base that would be longer than 127 characters,
// or none, leaves the base as it was.
void tmpf_SetRegistryBase(const WCHAR* path);
// Copies the base into `out` (capacity in characters, cut and terminated to fit).
void tmpf_GetRegistryBase(WCHAR* out, DWORD capacity);

// Creates the key of one file with its time, or deletes it: 0, or -1 when the key cannot be
// created or deleted (the file itself stays usable).
int tmpf_Register(const WCHAR* path);
int tmpf_Unregister(const WCHAR* path);

// Called at every document start: deletes the files left in the register and their keys.
// Only the module's own temporary files ("TQP" names directly inside a temporary-directory
// candidate) are ever deleted, never through a link; a key naming anything else is removed
// and its file left alone. A missing file loses its key; a file another job holds open keeps
// it, so that the file is deleted once that job has died. 0 when the register was walked to
// its end, -1 without a register or when a key could not be read or removed.
int tmpf_CleanupStale();
