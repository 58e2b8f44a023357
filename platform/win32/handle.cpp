// The handle table: handle values are small numbers, so a stale or foreign handle is
// refused with ERROR_INVALID_HANDLE instead of touching freed memory.
#include "platform/win32/handle.h"

#include <mutex>
#include <unordered_map>

#include "platform/win32/last_error.h"

namespace win32 {
namespace {

// Maps handle numbers to reference-counted objects under one lock, while the counts themselves sit
// behind a second lock. Creating a handle and looking one up both take a reference; closing a
// handle removes its entry and then drops the reference the entry held. Whoever drops the last
// reference runs the object's destroy callback. Where both locks are held, the table lock is taken
// first, and new code has to keep that order.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<UINT_PTR, KernelObject*> objects;
    UINT_PTR next = 0x100;
};

HandleTable& table()
{
    static HandleTable* handles = new HandleTable;  // outlives every static destructor
    return *handles;
}

std::mutex& reference_lock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

}  // namespace

void object_add_reference(KernelObject* object)
{
    std::lock_guard<std::mutex> lock(reference_lock());
    ++object->references;
}

bool object_try_add_reference(KernelObject* object)
{
    std::lock_guard<std::mutex> lock(reference_lock());
    if (object->references == 0) return false;
    ++object->references;
    return true;
}

void object_release(KernelObject* object)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(reference_lock());
        last = --object->references == 0;
    }
    // Runs after the reference lock is let go: the mutex is not recursive, so a destroy that
    // releases another object would otherwise block on it.
    if (last) object->ops->destroy(object);
}

HANDLE handle_create(KernelObject* object)
{
    object_add_reference(object);
    HandleTable& handles = table();
    std::lock_guard<std::mutex> lock(handles.lock);
    const UINT_PTR value = handles.next;
    // The counter moves on even when handles are closed (0x100, 0x104, ...), so a closed value
    // does not soon name a newer object.
    handles.next += 4;
    handles.objects[value] = object;
    return reinterpret_cast<HANDLE>(value);
}

KernelObject* handle_lookup(HANDLE handle, const KernelObjectOps* ops)
{
    HandleTable& handles = table();
    std::lock_guard<std::mutex> lock(handles.lock);
    auto found = handles.objects.find(reinterpret_cast<UINT_PTR>(handle));
    if (found == handles.objects.end()) return nullptr;
    if (ops != nullptr && found->second->ops != ops) return nullptr;
    // Still under the table lock, so a CloseHandle on another thread cannot drop the entry's
    // reference between the find and this.
    object_add_reference(found->second);
    return found->second;
}

}  // namespace win32

extern "C" BOOL CloseHandle(HANDLE handle)
{
    win32::KernelObject* object = nullptr;
    {
        win32::HandleTable& handles = win32::table();
        std::lock_guard<std::mutex> lock(handles.lock);
        auto found = handles.objects.find(reinterpret_cast<UINT_PTR>(handle));
        if (found != handles.objects.end()) {
            object = found->second;
            handles.objects.erase(found);
        }
    }
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The table lock is already released here, so a destroy callback may close handles of its own.
    win32::object_release(object);
    return TRUE;
}
