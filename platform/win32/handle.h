// Kernel handles: a process-wide table from HANDLE values to the objects behind them.
#pragma once

#include "platform/win32/types.h"

extern "C" {
BOOL CloseHandle(HANDLE handle);
}

namespace win32 {

struct KernelObject;
namespace detail {
struct WaitLink;
}

// What a kind of kernel object does when it is waited for and when its last handle goes.
// Waitable kinds give `signaled` and, for objects a wait takes (mutex, semaphore,
// auto-reset event), `acquire`; both are called under the process wait lock.
struct KernelObjectOps {
    const char* kind;
    bool (*signaled)(KernelObject* object, DWORD thread_id);
    void (*acquire)(KernelObject* object, DWORD thread_id);
    void (*destroy)(KernelObject* object);
};

// Every object behind a handle starts with this header. `references` counts the handles
// and the internal holders (a running thread holds its own object); `waiters` lists the
// threads blocked in a wait for it (under the process wait lock).
struct KernelObject {
    const KernelObjectOps* ops = nullptr;
    int references = 0;
    detail::WaitLink* waiters = nullptr;
};

// Gives a new handle to `object` and takes one reference. Never returns NULL.
HANDLE handle_create(KernelObject* object);
// Looks a handle up; with `ops` set, only objects of that kind are found. Takes a
// reference the caller gives back with object_release. NULL when unknown.
KernelObject* handle_lookup(HANDLE handle, const KernelObjectOps* ops = nullptr);
void object_add_reference(KernelObject* object);
// Takes a reference unless the object's last one is already gone (it is being destroyed
// on another thread); a name lookup must not bring such an object back.
bool object_try_add_reference(KernelObject* object);
void object_release(KernelObject* object);

}  // namespace win32

// Creation attributes of kernel objects and files; security descriptors are not kept.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
static_assert(sizeof(SECURITY_ATTRIBUTES) == (sizeof(void*) == 8 ? 24 : 12));  // the x64 and x86 layouts
