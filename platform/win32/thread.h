// Process and thread ids, threads and their priorities.
#pragma once

#include "platform/win32/types.h"

extern "C" {
DWORD GetCurrentProcessId(void);
DWORD GetCurrentThreadId(void);
}
