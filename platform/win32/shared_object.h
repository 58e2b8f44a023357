// The state of a named event, mutex or semaphore shared by every process of one state
// directory: a small record in a file under the state directory, mapped by each process that
// has the object open.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/types.h"

namespace win32 {

enum class SharedKind : std::uint32_t { none = 0, event = 1, mutex = 2, semaphore = 3 };

// One layout for all kinds; only the fields of the record's kind are used.
struct SharedRecord {
    std::uint32_t magic;
    SharedKind kind;
    std::uint32_t manual_reset;
    std::uint32_t set;
    std::uint32_t owner;      // thread id of the owning thread (thread ids are unique machine-wide)
    std::uint32_t recursion;
    std::int32_t count;
    std::int32_t maximum;
    std::uint64_t changes;    // counts every change, for waiters that poll
};
static_assert(sizeof(SharedRecord) == 40);

// A process's hold on a shared object: the open file (its shared lock says the process
// holds the object) and the mapped record.
struct SharedHold {
    int fd = -1;
    SharedRecord* record = nullptr;
    std::string path;
};

enum class SharedOpen { created, opened, missing, wrong_kind, failed };

// The file of a name under the current state directory.
std::string shared_object_path(const std::u16string& name);

// Creates the object (`fresh` is its first state) or opens the live one of that name. A file
// no process holds any more is an object that has gone, so it is made afresh.
SharedOpen shared_object_create(const std::string& path, const SharedRecord& fresh, SharedHold& hold);
// Opens the live object of that name; `missing` when none is held by any process.
SharedOpen shared_object_open(const std::string& path, SharedKind kind, SharedHold& hold);
// Lets go of the object; the file goes when no process holds it.
void shared_object_close(SharedHold& hold);

// Excludes the other processes from the record while a state change is read and written;
// threads of this process are kept apart by the process wait lock.
void shared_object_lock(const SharedHold& hold);
void shared_object_unlock(const SharedHold& hold);

// Whether a thread (of any process) is still running; a killed process whose parent has not
// yet collected it counts as ended.
bool thread_running(DWORD thread_id);

// How often a wait that includes a shared object looks again for changes made by other
// processes (well within the 50 ms a waiter elsewhere may take to see a change).
inline constexpr DWORD kSharedPollMilliseconds = 10;

}  // namespace win32
