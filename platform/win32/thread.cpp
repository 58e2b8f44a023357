// Process and thread ids from the kernel, threads over pthreads.
#include "platform/win32/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

extern "C" DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

extern "C" DWORD GetCurrentThreadId(void)
{
    thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}
