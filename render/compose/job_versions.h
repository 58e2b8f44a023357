// The protocol versions a job speaks: the engine's and the page-mark escapes'.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD kProtocolVersionFirst = 0x3000000;
constexpr DWORD kProtocolVersionLast = 0x3010000;

// Setting 8205, brought into 0x3000000 to 0x3010000.
DWORD job_ProtocolVersion(const void* devmode, const void* settings_block);
// `version` when it lies in 0x3000000 to 0x3010000 and setting 1332 is on, else 0x3000000.
DWORD job_PageMarkVersion(DWORD version, const void* devmode, const void* settings_block);
