// Process and thread ids from the kernel, threads over pthreads with waitable handles.
#include "platform/win32/thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win32/clock_internal.h"
#include "platform/win32/last_error.h"

namespace win32 {
namespace {

// Runs each thread made by CreateThread on a detached pthread and keeps its state in a
// reference-counted kernel object that the handle functions look up. One reference belongs to the
// caller's handle and one to the running thread, so closing the handle early does not free the
// record under the thread. Once the thread runs, the shared fields are changed under
// detail::wait_lock(), and wait_changed() carries the start and resume signals. CreateThread
// returns only after the new thread has published its id; a suspended thread publishes it first
// and then waits for ResumeThread.
struct Thread : KernelObject {
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    DWORD id = 0;
    // Stays at 259 until thread_main stores the real code, so a routine that itself returns 259
    // looks as if it were still running.
    DWORD exit_code = STILL_ACTIVE;
    bool ended = false;
    // A flag and not a count: a single ResumeThread lets the thread go.
    bool suspended = false;
    int priority = THREAD_PRIORITY_NORMAL;
};

bool thread_signaled(KernelObject* object, DWORD) { return static_cast<Thread*>(object)->ended; }
void thread_destroy(KernelObject* object) { delete static_cast<Thread*>(object); }
const KernelObjectOps kThreadOps = {"thread", thread_signaled, nullptr, thread_destroy};

// Null in a thread that CreateThread did not start, such as the main thread; its priority is kept
// in own_priority alone.
thread_local Thread* current_thread = nullptr;
thread_local int own_priority = THREAD_PRIORITY_NORMAL;

HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

void* thread_main(void* argument)
{
    auto* thread = static_cast<Thread*>(argument);
    current_thread = thread;
    {
        std::unique_lock<std::mutex> lock(detail::wait_lock());
        thread->id = GetCurrentThreadId();
        detail::wait_changed().notify_all();
        // The wait gives up the lock, which lets CreateThread see the id and ResumeThread clear
        // the flag.
        detail::wait_changed().wait(lock, [&] { return !thread->suspended; });
    }
    // Called without the lock, so the routine can itself create threads or set priorities, which
    // take the same lock.
    const DWORD code = thread->start(thread->parameter);
    {
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        // Code, flag and wake-up share one locked section, so whoever sees the thread as ended
        // under the lock also finds its final exit code.
        thread->exit_code = code;
        thread->ended = true;
        detail::wake_waiters(thread);
    }
    object_release(thread);  // the running thread's own reference
    return nullptr;
}

}  // namespace
}  // namespace win32

using namespace win32;

extern "C" DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

extern "C" DWORD GetCurrentThreadId(void)
{
    // The system call is made once in each thread and its result kept.
    thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

extern "C" HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                               DWORD flags, LPDWORD thread_id)
{
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* thread = new Thread;
    thread->ops = &kThreadOps;
    thread->start = start;
    thread->parameter = parameter;
    thread->suspended = (flags & CREATE_SUSPENDED) != 0;
    HANDLE handle = handle_create(thread);
    // Taken before pthread_create, because a short thread may finish and release its reference
    // before this function continues.
    object_add_reference(thread);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t native;
    const int failed = pthread_create(&native, &attributes, thread_main, thread);
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        // thread_main will not run, so its reference is dropped here; closing the handle gives up
        // the caller's.
        object_release(thread);
        CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(detail::wait_lock());
    // The id is known only inside the new thread. The kernel gives no thread the id 0, so 0 can
    // stand for not yet published.
    detail::wait_changed().wait(lock, [&] { return thread->id != 0; });
    if (thread_id != nullptr) *thread_id = thread->id;
    return handle;
}

extern "C" DWORD ResumeThread(HANDLE handle)
{
    KernelObject* object = handle_lookup(handle, &kThreadOps);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFF;
    }
    DWORD previous = 0;
    {
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        auto* thread = static_cast<Thread*>(object);
        // The result is 1 for a thread held at its start and 0 for one already released; a second
        // call changes nothing.
        previous = thread->suspended ? 1 : 0;
        thread->suspended = false;
        detail::wait_changed().notify_all();
    }
    object_release(object);
    return previous;
}

extern "C" BOOL GetExitCodeThread(HANDLE handle, LPDWORD exit_code)
{
    KernelObject* object = handle_lookup(handle, &kThreadOps);
    if (object == nullptr || exit_code == nullptr) {
        // The lookup may have succeeded while exit_code is null, and its reference must still be
        // given back.
        if (object != nullptr) object_release(object);
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        *exit_code = static_cast<Thread*>(object)->exit_code;
    }
    object_release(object);
    return TRUE;
}

extern "C" HANDLE GetCurrentThread(void) { return kCurrentThreadPseudoHandle; }

extern "C" BOOL SetThreadPriority(HANDLE handle, int priority)
{
    // Accepted are -2 to 2 and the two outliers -15 and 15; 3, for example, is refused.
    const bool known = (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
                       priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
    if (!known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (handle == kCurrentThreadPseudoHandle) {
        own_priority = priority;
        if (current_thread != nullptr) {
            std::lock_guard<std::mutex> lock(detail::wait_lock());
            current_thread->priority = priority;
        }
        return TRUE;
    }
    KernelObject* object = handle_lookup(handle, &kThreadOps);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        static_cast<Thread*>(object)->priority = priority;
    }
    object_release(object);
    return TRUE;
}

extern "C" int GetThreadPriority(HANDLE handle)
{
    if (handle == kCurrentThreadPseudoHandle) {
        // With a record present the record is read, so a priority that another thread set through
        // a real handle is seen here too.
        if (current_thread == nullptr) return own_priority;
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        return current_thread->priority;
    }
    KernelObject* object = handle_lookup(handle, &kThreadOps);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    int priority = 0;
    {
        std::lock_guard<std::mutex> lock(detail::wait_lock());
        priority = static_cast<Thread*>(object)->priority;
    }
    object_release(object);
    return priority;
}
