// Events, mutexes and semaphores over the one wait lock of the process; a change of an
// object wakes only the threads waiting for it. A named object is shared by every process of
// the state directory: its state lives in a shared record (shared_object), read into the
// process's object and written back around every wait and change, and waits that include
// one look again every few milliseconds for changes other processes made.
#include "platform/win32/sync.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/clock_internal.h"
#include "platform/win32/last_error.h"
#include "platform/win32/security.h"
#include "platform/win32/shared_object.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"

namespace win32 {
namespace {

struct NamedObject : KernelObject {
    std::string key;  // the shared file's path; empty for an unnamed object
    std::vector<AccessEntry> access;  // of the descriptor it was made with; kept, never enforced
    SharedHold hold;  // the shared state; no file when the state directory could not take one
};

// The creator's descriptor's entries go with a new object (an opened one keeps its own).
void keep_access(NamedObject* object, LPSECURITY_ATTRIBUTES attributes)
{
    if (attributes != nullptr && attributes->lpSecurityDescriptor != nullptr)
        security_descriptor_entries(attributes->lpSecurityDescriptor, object->access);
}

struct Event : NamedObject {
    bool manual_reset = false;
    bool set = false;
};

struct Mutex : NamedObject {
    DWORD owner = 0;
    DWORD recursion = 0;
    bool abandoned = false;  // the last acquire took it from a thread that had ended
};

struct Semaphore : NamedObject {
    LONG count = 0;
    LONG maximum = 0;
};

// Names of live objects; an entry holds no reference and goes with its object.
std::map<std::string, NamedObject*>& names()
{
    static auto* table = new std::map<std::string, NamedObject*>;
    return *table;
}

void forget_name(NamedObject* object)
{
    if (object->key.empty()) return;
    {
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        auto found = names().find(object->key);
        if (found != names().end() && found->second == object) names().erase(found);
    }
    shared_object_close(object->hold);
}

bool event_signaled(KernelObject* object, DWORD) { return static_cast<Event*>(object)->set; }
void event_acquire(KernelObject* object, DWORD)
{
    auto* event = static_cast<Event*>(object);
    if (!event->manual_reset) event->set = false;
}
void event_destroy(KernelObject* object)
{
    forget_name(static_cast<Event*>(object));
    delete static_cast<Event*>(object);
}

// A mutex whose owner ended without releasing it is abandoned: the next wait takes it.
bool mutex_signaled(KernelObject* object, DWORD thread)
{
    auto* mutex = static_cast<Mutex*>(object);
    return mutex->recursion == 0 || mutex->owner == thread || !thread_running(mutex->owner);
}
void mutex_acquire(KernelObject* object, DWORD thread)
{
    auto* mutex = static_cast<Mutex*>(object);
    mutex->abandoned = mutex->recursion != 0 && mutex->owner != thread;
    if (mutex->abandoned)
        mutex->recursion = 0;
    mutex->owner = thread;
    ++mutex->recursion;
}
// WAIT_ABANDONED + index for a mutex the wait took from an ended thread.
DWORD wait_result(KernelObject* object, DWORD index)
{
    if (object->ops->acquire != mutex_acquire || !static_cast<Mutex*>(object)->abandoned)
        return WAIT_OBJECT_0 + index;
    static_cast<Mutex*>(object)->abandoned = false;
    return WAIT_ABANDONED + index;
}
void mutex_destroy(KernelObject* object)
{
    forget_name(static_cast<Mutex*>(object));
    delete static_cast<Mutex*>(object);
}

bool semaphore_signaled(KernelObject* object, DWORD) { return static_cast<Semaphore*>(object)->count > 0; }
void semaphore_acquire(KernelObject* object, DWORD) { --static_cast<Semaphore*>(object)->count; }
void semaphore_destroy(KernelObject* object)
{
    forget_name(static_cast<Semaphore*>(object));
    delete static_cast<Semaphore*>(object);
}

const KernelObjectOps kEventOps = {"event", event_signaled, event_acquire, event_destroy};
const KernelObjectOps kMutexOps = {"mutex", mutex_signaled, mutex_acquire, mutex_destroy};
const KernelObjectOps kSemaphoreOps = {"semaphore", semaphore_signaled, semaphore_acquire, semaphore_destroy};

SharedKind kind_of(const KernelObjectOps* ops)
{
    if (ops == &kEventOps) return SharedKind::event;
    if (ops == &kMutexOps) return SharedKind::mutex;
    if (ops == &kSemaphoreOps) return SharedKind::semaphore;
    return SharedKind::none;
}

// The named object behind a waitable object that has a shared record, else null.
NamedObject* shared_of(KernelObject* object)
{
    if (kind_of(object->ops) == SharedKind::none) return nullptr;
    auto* named = static_cast<NamedObject*>(object);
    return named->hold.record != nullptr ? named : nullptr;
}

// The process's copy of the state to and from the shared record.
void load_state(NamedObject* object)
{
    const SharedRecord& r = *object->hold.record;
    if (object->ops == &kEventOps) {
        auto* e = static_cast<Event*>(object);
        e->manual_reset = r.manual_reset != 0;
        e->set = r.set != 0;
    } else if (object->ops == &kMutexOps) {
        auto* m = static_cast<Mutex*>(object);
        m->owner = r.owner;
        m->recursion = r.recursion;
    } else {
        auto* s = static_cast<Semaphore*>(object);
        s->count = r.count;
        s->maximum = r.maximum;
    }
}

SharedRecord record_of(const NamedObject* object)
{
    SharedRecord r{};
    r.kind = kind_of(object->ops);
    if (object->ops == &kEventOps) {
        auto* e = static_cast<const Event*>(object);
        r.manual_reset = e->manual_reset;
        r.set = e->set;
    } else if (object->ops == &kMutexOps) {
        auto* m = static_cast<const Mutex*>(object);
        r.owner = m->owner;
        r.recursion = m->recursion;
    } else {
        auto* s = static_cast<const Semaphore*>(object);
        r.count = s->count;
        r.maximum = s->maximum;
    }
    return r;
}

void store_state(NamedObject* object)
{
    SharedRecord& r = *object->hold.record;
    const SharedRecord now = record_of(object);
    if (now.manual_reset == r.manual_reset && now.set == r.set && now.owner == r.owner &&
        now.recursion == r.recursion && now.count == r.count && now.maximum == r.maximum)
        return;
    r.manual_reset = now.manual_reset;
    r.set = now.set;
    r.owner = now.owner;
    r.recursion = now.recursion;
    r.count = now.count;
    r.maximum = now.maximum;
    ++r.changes;
}

// Holds the shared records of some objects (under the process wait lock) with their states
// read in, and writes them back when it goes. Records are locked in the order of their
// files, so that processes waiting for several objects never lock in a cycle.
class SharedStates {
public:
    explicit SharedStates(const std::vector<KernelObject*>& objects)
    {
        for (KernelObject* object : objects)
            if (NamedObject* named = shared_of(object)) held_.push_back(named);
        std::sort(held_.begin(), held_.end(), [](NamedObject* a, NamedObject* b) { return a->key < b->key; });
        held_.erase(std::unique(held_.begin(), held_.end()), held_.end());
        for (NamedObject* named : held_) {
            shared_object_lock(named->hold);
            load_state(named);
        }
    }
    ~SharedStates()
    {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            store_state(*it);
            shared_object_unlock((*it)->hold);
        }
    }
    SharedStates(const SharedStates&) = delete;
    SharedStates& operator=(const SharedStates&) = delete;
    bool any() const { return !held_.empty(); }

private:
    std::vector<NamedObject*> held_;
};

NamedObject* new_object(const KernelObjectOps& ops)
{
    if (&ops == &kEventOps) return new Event;
    if (&ops == &kMutexOps) return new Mutex;
    return new Semaphore;
}

// Deletes an object made by new_object that never got a handle.
void delete_new_object(const KernelObjectOps& ops, NamedObject* object)
{
    if (&ops == &kEventOps)
        delete static_cast<Event*>(object);
    else if (&ops == &kMutexOps)
        delete static_cast<Mutex*>(object);
    else
        delete static_cast<Semaphore*>(object);
}

// Creates the object, or opens the live one of that name (in this process or another).
// Another kind under the name gives ERROR_INVALID_HANDLE, as on Windows.
template <typename Object>
HANDLE create_named(const KernelObjectOps& ops, LPCWSTR name, Object* fresh)
{
    if (name != nullptr && *name != 0) {
        const std::string key = shared_object_path(name);
        std::unique_lock<std::mutex> lock(detail::wait_lock());
        auto found = names().find(key);
        // An object whose last handle is closing on another thread no longer owns its name.
        if (found != names().end() && (found->second->ops != &ops || object_try_add_reference(found->second))) {
            NamedObject* existing = found->second;
            if (existing->ops != &ops) {
                lock.unlock();
                delete fresh;
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            lock.unlock();
            delete fresh;
            HANDLE handle = handle_create(existing);
            object_release(existing);
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
        fresh->ops = &ops;
        const SharedOpen opened = shared_object_create(key, record_of(fresh), fresh->hold);
        if (opened == SharedOpen::wrong_kind) {
            lock.unlock();
            delete fresh;
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Without a file (the state directory refused one) the object is this process's own.
        fresh->key = key;
        names()[fresh->key] = fresh;
        object_add_reference(fresh);  // keeps it alive until handle_create below
        lock.unlock();
        HANDLE handle = handle_create(fresh);
        object_release(fresh);
        SetLastError(opened == SharedOpen::opened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return handle;
    }
    fresh->ops = &ops;
    SetLastError(ERROR_SUCCESS);
    return handle_create(fresh);
}

HANDLE open_named(const KernelObjectOps& ops, LPCWSTR name)
{
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string key = shared_object_path(name);
    std::unique_lock<std::mutex> lock(detail::wait_lock());
    auto found = names().find(key);
    if (found == names().end() || !object_try_add_reference(found->second)) {
        // Not open in this process (or its last handle here is closing): another's, if any.
        NamedObject* object = new_object(ops);
        const SharedOpen opened = shared_object_open(key, kind_of(&ops), object->hold);
        if (opened != SharedOpen::opened) {
            delete_new_object(ops, object);
            SetLastError(opened == SharedOpen::wrong_kind ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        object->ops = &ops;
        object->key = key;
        names()[key] = object;
        object_add_reference(object);
        lock.unlock();
        HANDLE handle = handle_create(object);
        object_release(object);
        return handle;
    }
    NamedObject* existing = found->second;
    if (existing->ops != &ops) {
        lock.unlock();
        object_release(existing);
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    lock.unlock();
    HANDLE handle = handle_create(existing);
    object_release(existing);
    return handle;
}

std::u16string widen(LPCSTR name) { return name == nullptr ? std::u16string() : utf8_to_wide(name); }

// Runs `change` on the object under the wait lock and wakes its waiters.
template <typename Object, typename Change>
BOOL change_object(HANDLE handle, const KernelObjectOps& ops, Change change)
{
    KernelObject* object = handle_lookup(handle, &ops);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL result = FALSE;
    {
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        SharedStates shared({object});
        result = change(static_cast<Object*>(object));
        if (result) detail::wake_waiters(object);
    }
    object_release(object);
    return result;
}

}  // namespace
}  // namespace win32

using namespace win32;

extern "C" HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state, LPCWSTR name)
{
    auto* event = new Event;
    keep_access(event, attributes);
    event->manual_reset = manual_reset != FALSE;
    event->set = initial_state != FALSE;
    return create_named(kEventOps, name, event);
}

extern "C" HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state, LPCSTR name)
{
    const std::u16string wide = widen(name);
    return CreateEventW(attributes, manual_reset, initial_state, name ? wide.c_str() : nullptr);
}

extern "C" HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) { return open_named(kEventOps, name); }

extern "C" HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name)
{
    const std::u16string wide = widen(name);
    return OpenEventW(access, inherit, name ? wide.c_str() : nullptr);
}

extern "C" BOOL SetEvent(HANDLE event)
{
    return change_object<Event>(event, kEventOps, [](Event* e) {
        e->set = true;
        return TRUE;
    });
}

extern "C" BOOL ResetEvent(HANDLE event)
{
    return change_object<Event>(event, kEventOps, [](Event* e) {
        e->set = false;
        return TRUE;
    });
}

extern "C" HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name)
{
    auto* mutex = new Mutex;
    keep_access(mutex, attributes);
    HANDLE handle = create_named(kMutexOps, name, mutex);
    // Ownership is taken only by the creator of a new mutex.
    if (handle != nullptr && initial_owner && GetLastError() != ERROR_ALREADY_EXISTS) {
        const DWORD error = GetLastError();
        WaitForSingleObject(handle, 0);
        SetLastError(error);
    }
    return handle;
}

extern "C" HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name)
{
    const std::u16string wide = widen(name);
    return CreateMutexW(attributes, initial_owner, name ? wide.c_str() : nullptr);
}

extern "C" HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) { return open_named(kMutexOps, name); }

extern "C" BOOL ReleaseMutex(HANDLE mutex)
{
    const DWORD me = GetCurrentThreadId();
    BOOL owned = TRUE;
    BOOL result = change_object<Mutex>(mutex, kMutexOps, [&](Mutex* m) {
        if (m->recursion == 0 || m->owner != me) {
            owned = FALSE;
            return FALSE;
        }
        if (--m->recursion == 0) m->owner = 0;
        return TRUE;
    });
    if (!owned) SetLastError(ERROR_NOT_OWNER);
    return result;
}

extern "C" HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial_count, LONG maximum_count, LPCWSTR name)
{
    if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* semaphore = new Semaphore;
    keep_access(semaphore, attributes);
    semaphore->count = initial_count;
    semaphore->maximum = maximum_count;
    return create_named(kSemaphoreOps, name, semaphore);
}

extern "C" BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LONG* previous_count)
{
    BOOL too_many = FALSE;
    BOOL result = change_object<Semaphore>(semaphore, kSemaphoreOps, [&](Semaphore* s) {
        if (release_count <= 0 || s->count > s->maximum - release_count) {
            too_many = TRUE;
            return FALSE;
        }
        if (previous_count != nullptr) *previous_count = s->count;
        s->count += release_count;
        return TRUE;
    });
    if (too_many) SetLastError(ERROR_TOO_MANY_POSTS);
    return result;
}

extern "C" DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<KernelObject*> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        KernelObject* object = handle_lookup(handles[i]);
        if (object == nullptr || object->ops->signaled == nullptr) {
            if (object != nullptr) object_release(object);
            for (KernelObject* taken : objects) object_release(taken);
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(object);
    }
    const DWORD me = GetCurrentThreadId();
    DWORD result = WAIT_TIMEOUT;
    detail::Waiter waiter;
    detail::WaitLink links[MAXIMUM_WAIT_OBJECTS];
    {
        std::unique_lock<std::mutex> lock(detail::wait_lock());
        bool any_shared = false;
        auto ready = [&] {
            SharedStates shared(objects);
            any_shared = shared.any();
            if (wait_all) {
                for (KernelObject* object : objects)
                    if (!object->ops->signaled(object, me)) return false;
                for (KernelObject* object : objects)
                    if (object->ops->acquire) object->ops->acquire(object, me);
                result = WAIT_OBJECT_0;
                return true;
            }
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->ops->signaled(objects[i], me)) {
                    if (objects[i]->ops->acquire) objects[i]->ops->acquire(objects[i], me);
                    result = wait_result(objects[i], i);
                    return true;
                }
            }
            return false;
        };
        if (!ready() && milliseconds != 0) {
            for (DWORD i = 0; i < count; ++i) detail::link_waiter(objects[i], &links[i], &waiter);
            detail::wait_until_ready(lock, milliseconds, waiter, ready, any_shared ? kSharedPollMilliseconds : 0);
            for (DWORD i = 0; i < count; ++i) detail::unlink_waiter(objects[i], &links[i]);
        }
    }
    for (KernelObject* object : objects) object_release(object);
    return result;
}

extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

namespace win32 {

std::vector<AccessEntry> object_access_entries(HANDLE object)
{
    for (const KernelObjectOps* ops : {&kEventOps, &kMutexOps, &kSemaphoreOps})
        if (KernelObject* found = handle_lookup(object, ops)) {
            std::vector<AccessEntry> entries = static_cast<NamedObject*>(found)->access;
            object_release(found);
            return entries;
        }
    return {};
}

}  // namespace win32
