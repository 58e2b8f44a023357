// The registry base under which the rendering module registers its temporary files, so that a
// file left by a job that died is deleted at the next document start.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD kTempRegisterBaseChars = 127;

// Stores the base (the driver's registry key path of the model data) under lock 2. A path
// longer than 127 characters, or none, leaves the base as it was.
void tmpf_SetRegistryBase(const WCHAR* path);
// Copies the base into `out` (capacity in characters, cut and terminated to fit).
void tmpf_GetRegistryBase(WCHAR* out, DWORD capacity);
