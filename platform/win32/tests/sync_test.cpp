// Events, mutexes, semaphores, waits on the test clock, threads and handles.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/security.h"
#include "platform/win32/handle.h"

namespace {

// Exercises the Win32 kernel objects and the calls around them: events, mutexes, semaphores,
// threads, heaps, handles and security descriptors. The timing tests hold a TestClockGuard, which
// starts the test clock at 1000 and stops it on leaving the scope, and they wait until the other
// thread sleeps before they move time or signal. Other concurrent tests run on real time with long
// time-outs, so that a lost wake shows as a failure instead of a hang. Results cross threads
// through atomics, exit codes or variables read after a join.
struct TestClockGuard {
    TestClockGuard() { win32::test_clock_start(1000, 0); }
    ~TestClockGuard() { win32::test_clock_stop(); }
};

// Stays blocked until the event passed as parameter is set, so a test can look at the thread while
// it runs. The 42 cannot be confused with STILL_ACTIVE or a zeroed variable.
DWORD wait_then_return(LPVOID parameter)
{
    WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
    return 42;
}

}  // namespace

TEST(Event, AutoResetReleasesOneWaitAndManualStaysSet)
{
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // Both events are created set. This successful wait consumes the automatic one's signal, so
    // the same wait then times out, while the manual one stays set until ResetEvent.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(automatic));
    EXPECT_TRUE(CloseHandle(manual));
}

TEST(Event, NamesAreSharedAndKindsKeptApart)
{
    HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"Global\\LMCLOSE:Printer");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The narrow and wide spellings of a name lead to the same object. Creation still succeeds and
    // returns a handle; only the last error tells that the event existed already, so it must be
    // read before another call changes it.
    HANDLE second = CreateEventA(nullptr, TRUE, FALSE, "Global\\LMCLOSE:Printer");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE opened = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"Global\\LMCLOSE:Printer");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(SetEvent(opened));
    // The event is manual-reset, so this wait leaves it set and the wait through the second handle
    // succeeds too.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);

    // Events and mutexes share one name space, so a name held by an event cannot also become a
    // mutex.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Global\\LMCLOSE:Printer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    // The name goes with the last handle.
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"Global\\LMCLOSE:Printer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Threads that keep opening and closing one name: a lookup racing the last close must
// never hand out the object being destroyed (ASan sees the use after free).
TEST(Mutex, NameLookupRacingTheLastCloseGetsALiveObject)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Eight threads with 2000 rounds each give 16000 chances for a creation or an opening to meet
    // another thread's last close.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&failures] {
            for (int k = 0; k < 2000; ++k) {
                HANDLE mutex = CreateMutexW(nullptr, FALSE, u"RaceOnOneName");
                if (mutex == nullptr) {
                    ++failures;
                    continue;
                }
                // The zero time-out keeps the threads from queueing, so the rounds overlap more.
                // Only a thread that got the mutex may release it.
                if (WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) ReleaseMutex(mutex);
                HANDLE opened = OpenMutexW(0, FALSE, u"RaceOnOneName");
                if (opened != nullptr) CloseHandle(opened);
                // Closed after the second handle. When no other thread holds one at this moment,
                // this close destroys the object and frees its name.
                CloseHandle(mutex);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Handle, StaleAndForeignHandlesAreRefused)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    // No handle is created between the two closes, so the old value cannot have been given to a
    // new object.
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    // A live handle of the wrong kind is refused with the same error as a closed one.
    EXPECT_FALSE(SetEvent(mutex));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(mutex);
}

TEST(Mutex, IsReentrantForItsOwnerOnly)
{
    // Created already owned by this thread; the wait below succeeds at once and raises the
    // ownership count to two.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    DWORD other_wait = 0;
    BOOL other_release = TRUE;
    DWORD other_error = 0;
    // The thread hands its wait result back as its exit code. A zero time-out shows the mutex is
    // busy without blocking.
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        return WaitForSingleObject(static_cast<HANDLE>(p), 0);
    }, mutex, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &other_wait);
    CloseHandle(thread);
    EXPECT_EQ(other_wait, WAIT_TIMEOUT);

    std::thread releaser([&] {
        other_release = ReleaseMutex(mutex);
        // The last error belongs to each thread, so it has to be read here and not after the join.
        other_error = GetLastError();
    });
    releaser.join();
    EXPECT_FALSE(other_release);
    EXPECT_EQ(other_error, ERROR_NOT_OWNER);

    // Owned twice (creation and wait): two releases free it, a third fails.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    // other_wait still holds WAIT_TIMEOUT from the earlier thread, so WAIT_OBJECT_0 can only come
    // from this wait. It proves that the two releases really freed the mutex.
    std::thread taker([&] { other_wait = WaitForSingleObject(mutex, 0); });
    taker.join();
    EXPECT_EQ(other_wait, WAIT_OBJECT_0);
    CloseHandle(mutex);
}

TEST(Mutex, ThirtySecondWaitEndsOnTheTestClock)
{
    TestClockGuard clock;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    // 0xdead is no wait result, so it marks that the waiter has not returned yet.
    std::atomic<DWORD> result{0xdead};
    std::thread waiter([&] { result = WaitForSingleObject(mutex, 30000); });
    // The waiter must be asleep before time moves. Otherwise it could begin its wait after the
    // advance, and its 30000 ms would end later than the test expects.
    ASSERT_TRUE(win32::test_clock_wait_for_sleepers(1));
    win32::test_clock_advance(29999);
    // After 29999 ms the waiter must still be asleep, one millisecond short of its limit; the next
    // advance by 1 completes the 30000.
    ASSERT_TRUE(win32::test_clock_wait_for_sleepers(1));
    EXPECT_EQ(result.load(), 0xdeadu);
    win32::test_clock_advance(1);
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_TIMEOUT);
    CloseHandle(mutex);
}

TEST(Wait, ReleaseWakesTheWaiterBeforeItsTimeOut)
{
    TestClockGuard clock;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{0xdead};
    std::thread waiter([&] { result = WaitForSingleObject(event, 30000); });
    ASSERT_TRUE(win32::test_clock_wait_for_sleepers(1));
    SetEvent(event);
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0);
    // The clock still shows its starting value, so the waiter was woken by SetEvent and not by
    // time running out.
    EXPECT_EQ(GetTickCount64(), 1000u);
    CloseHandle(event);
}

TEST(Wait, AnyGivesTheFirstSignalledAndAllTakesEvery)
{
    HANDLE events[3] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, TRUE, nullptr),
                        CreateEventW(nullptr, TRUE, TRUE, nullptr)};
    // Events 1 and 2 are both set; a wait for any reports the lowest index, here 1. The wait for
    // all fails until event 0 is set as well.
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(events[0]);
    EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
    // A wait on no objects is an error, not a wait that succeeds trivially.
    EXPECT_EQ(WaitForMultipleObjects(0, events, TRUE, 0), WAIT_FAILED);
    for (HANDLE e : events) CloseHandle(e);
}

// A thread waiting for one object sleeps through the changes of others: it is woken (a
// voluntary context switch) only by its own object. Every release of a busy lock must not
// wake the process's other waiters.
TEST(Wait, OnlyTheObjectsOwnChangesWakeItsWaiter)
{
    HANDLE mine = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The semaphore's limit of 1000 leaves room for the 200 releases below, none of which is
    // consumed.
    HANDLE others[] = {CreateMutexW(nullptr, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr),
                       CreateSemaphoreW(nullptr, 0, 1000, nullptr)};
    std::atomic<long> switches{-1};
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        rusage before{}, after{};
        // RUSAGE_THREAD counts the calling thread alone, so both readings must be taken inside the
        // waiter.
        getrusage(RUSAGE_THREAD, &before);
        waiting = true;
        const DWORD result = WaitForSingleObject(mine, 30000);
        getrusage(RUSAGE_THREAD, &after);
        // A failed wait gives -1, which the check for at least 0 then catches; otherwise a
        // time-out with few switches could pass.
        switches = result == WAIT_OBJECT_0 ? after.ru_nvcsw - before.ru_nvcsw : -1;
    });
    while (!waiting) std::this_thread::yield();
    for (int k = 0; k < 200; ++k) {
        WaitForSingleObject(others[0], 0);
        ReleaseMutex(others[0]);
        SetEvent(others[1]);
        ReleaseSemaphore(others[2], 1, nullptr);
        // The pause gives a wrongly woken waiter time to go back to sleep, so that repeated wakes
        // are counted separately instead of merging into one.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    SetEvent(mine);
    waiter.join();
    EXPECT_GE(switches.load(), 0);
    // The waiter's own sleep costs a few switches. Being woken in each of the 200 rounds would go
    // far beyond 20, so the limit leaves slack without hiding the fault.
    EXPECT_LT(switches.load(), 20);
    CloseHandle(mine);
    for (HANDLE other : others) CloseHandle(other);
}

// Each waiter of a semaphore is linked to it: a release of two counts lets two of three
// waiters through and no more; a wait for two objects is woken by its second.
TEST(Wait, ReleasesReachTheWaitersOfTheirObject)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 10, nullptr);
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int k = 0; k < 3; ++k)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(semaphore, 20000) == WAIT_OBJECT_0) ++through;
        });
    ReleaseSemaphore(semaphore, 2, nullptr);
    // Polls for up to 10000 sleeps of 1 ms, at least ten seconds, until two waiters are through.
    for (int waited = 0; through.load() < 2 && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A third waiter let through by mistake would need a moment to show itself, so the count is
    // read only after this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(through.load(), 2);
    ReleaseSemaphore(semaphore, 1, nullptr);
    for (std::thread& t : waiters) t.join();
    EXPECT_EQ(through.load(), 3);

    // Three counts were released and three taken, so the semaphore is back at zero and the thread
    // below really has to wait.
    HANDLE pair[] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), semaphore};
    std::atomic<DWORD> result{0xdead};
    std::thread both([&] { result = WaitForMultipleObjects(2, pair, FALSE, 20000); });
    // Gives the thread time to fall asleep, so that the release has to wake it. If it is late, the
    // result is the same, because the semaphore keeps its count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ReleaseSemaphore(semaphore, 1, nullptr);
    both.join();
    EXPECT_EQ(result.load(), WAIT_OBJECT_0 + 1);
    CloseHandle(pair[0]);
    CloseHandle(semaphore);
}

TEST(Semaphore, CountsAndRefusesOverRelease)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The count is 0 after the first wait took the only one, so releasing 2 reaches the maximum
    // exactly and reports 0 as the previous count. One more would make 3 and is refused.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    CloseHandle(semaphore);
}

TEST(Thread, HandleIsSignalledAtTheEndAndKeepsTheExitCode)
{
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 16384, wait_then_return, go, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A thread handle is signalled only when its thread has ended; this one still waits for the go
    // event.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_LOWEST);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(thread);
    CloseHandle(go);
}

TEST(Thread, SuspendedThreadStartsOnResumeAndOwnPriorityIsKept)
{
    std::atomic<bool> ran{false};
    // The lambda captures nothing, as it must to convert to a plain thread function, so the flag
    // travels through the parameter.
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
        static_cast<std::atomic<bool>*>(p)->store(GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_LOWEST);
        return 0;
    }, &ran, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(ran.load());
    // ResumeThread returns the suspend count from before the call: 1 means this call let the
    // thread start.
    EXPECT_EQ(ResumeThread(thread), 1u);
    // The flag lives on this stack, so the test must not go on before the thread has finished with
    // it.
    WaitForSingleObject(thread, INFINITE);
    EXPECT_TRUE(ran.load());
    // 7 is not a thread priority level, so the call is refused.
    EXPECT_FALSE(SetThreadPriority(thread, 7));
    CloseHandle(thread);
}

#include "platform/win32/heap.h"

TEST(Heap, BlocksAreZeroedGrownAndFreedWithTheirHeap)
{
    // A maximum size of 0 lets the heap grow; the heap of 64 bytes further down refuses a block of
    // 65.
    HANDLE heap = HeapCreate(0, 0x8000, 0);
    auto* block = static_cast<BYTE*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[15], 0);
    block[0] = 7;
    // Growing may move the block, so the pointer is replaced. The old content is kept and the
    // added bytes are zeroed.
    block = static_cast<BYTE*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 4096));
    EXPECT_EQ(block[0], 7);
    EXPECT_EQ(block[4095], 0);
    EXPECT_EQ(HeapSize(heap, 0, block), 4096u);
    // A stack address stands for a pointer that this heap never gave out.
    int foreign = 0;
    EXPECT_FALSE(HeapFree(heap, 0, &foreign));
    HeapAlloc(heap, 0, 100);  // left for HeapDestroy to free
    EXPECT_TRUE(HeapDestroy(heap));

    HANDLE bounded = HeapCreate(0, 0, 64);
    EXPECT_EQ(HeapAlloc(bounded, 0, 65), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    HeapDestroy(bounded);
}

namespace {

// A descriptor granting Everyone `mask`, as a program builds one for an object it shares.
struct WorldDescriptor {
    SECURITY_DESCRIPTOR sd{};
    // An ACL starts with a header that needs aligned access, which a plain byte array does not
    // promise.
    alignas(4) BYTE acl_bytes[64] = {};
    PSID world = nullptr;
    explicit WorldDescriptor(ACCESS_MASK mask, DWORD acl_size = 64)
    {
        SID_IDENTIFIER_AUTHORITY authority{{0, 0, 0, 0, 0, 1}};
        EXPECT_TRUE(AllocateAndInitializeSid(&authority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &world));
        EXPECT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
        auto* acl = reinterpret_cast<PACL>(acl_bytes);
        EXPECT_TRUE(InitializeAcl(acl, acl_size, ACL_REVISION));
        // Recorded instead of expected, because one test passes a list too small for the entry and
        // wants this call to fail.
        added = AddAccessAllowedAce(acl, ACL_REVISION, mask, world) != FALSE;
        // The descriptor points to the list and does not copy it, so acl_bytes and world must live
        // as long as sd is in use.
        EXPECT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
        EXPECT_TRUE(SetSecurityDescriptorGroup(&sd, world, FALSE));
    }
    ~WorldDescriptor() { FreeSid(world); }
    bool added = false;
};

TEST(Security, AccessEntriesGoWithTheNamedObjectMadeWithThem)
{
    WorldDescriptor d(EVENT_MODIFY_STATE | SYNCHRONIZE);
    ASSERT_TRUE(d.added);
    // A SID takes 8 bytes plus 4 for each sub-authority; this one has a single sub-authority,
    // giving 12.
    EXPECT_EQ(GetLengthSid(d.world), 12u);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &d.sd, FALSE};
    HANDLE event = CreateEventW(&attributes, TRUE, FALSE, u"security test event");
    ASSERT_NE(event, nullptr);
    const std::vector<win32::AccessEntry> entries = win32::object_access_entries(event);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mask, EVENT_MODIFY_STATE | SYNCHRONIZE);
    EXPECT_EQ(entries[0].sid, "S-1-1-0");

    // Opening it again with another descriptor keeps what its maker gave.
    WorldDescriptor wider(GENERIC_ALL);
    SECURITY_ATTRIBUTES wider_attributes{sizeof wider_attributes, &wider.sd, FALSE};
    HANDLE again = CreateEventW(&wider_attributes, TRUE, FALSE, u"security test event");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(win32::object_access_entries(again)[0].mask, EVENT_MODIFY_STATE | SYNCHRONIZE);
    CloseHandle(again);
    CloseHandle(event);

    HANDLE plain = CreateMutexW(nullptr, FALSE, nullptr);
    EXPECT_TRUE(win32::object_access_entries(plain).empty());
    CloseHandle(plain);
}

TEST(Security, AnEntryThatDoesNotFitTheListIsRefused)
{
    // The entry needs 20 bytes: a 4-byte header, a 4-byte mask and the 12-byte SID. Only 8 remain
    // after the list's own header.
    WorldDescriptor small(SYNCHRONIZE, sizeof(ACL) + 8);
    EXPECT_FALSE(small.added);
    EXPECT_EQ(GetLastError(), 1344u);  // ERROR_ALLOTTED_SPACE_EXCEEDED
    // Only revision 1 of the descriptor is accepted.
    EXPECT_FALSE(InitializeSecurityDescriptor(&small.sd, 2));
    PSID sid = nullptr;
    SID_IDENTIFIER_AUTHORITY authority{{0, 0, 0, 0, 0, 1}};
    // A SID built this way can have at most eight sub-authorities, so nine are refused.
    EXPECT_FALSE(AllocateAndInitializeSid(&authority, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
}

}  // namespace

namespace {

TEST(Mutex, OneLeftOwnedByAnEndedThreadIsTakenAsAbandoned)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    // The temporary thread is joined within this statement, so it has ended while still owning the
    // mutex before the next wait begins.
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
    // WAIT_ABANDONED also grants ownership. With the recursive wait after it the count is two,
    // which is why two releases succeed and the third fails.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "now simply owned, recursively";
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

}  // namespace
