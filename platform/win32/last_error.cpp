// The thread's last error: one value per thread, as Windows keeps it.
#include "platform/win32/last_error.h"

namespace {
thread_local DWORD thread_last_error = ERROR_SUCCESS;
}

extern "C" DWORD GetLastError(void) { return thread_last_error; }

extern "C" void SetLastError(DWORD error) { thread_last_error = error; }
