// Opening and closing manager handles; the watcher thread of each handle follows its
// printer's store with inotify, so values written by any process are noticed.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <set>

#include "outside/status_manager/own_values.h"
#include "outside/status_manager/session.h"
#include "outside/status_manager/value_store.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace status_manager {
namespace {

// Both live as long as the module and are never destroyed, so that a watcher still running at
// the process's exit finds them; neither is a heap block, which the module's unloading would
// leave behind unreferenced.
std::mutex& sessions_lock()
{
    static std::mutex lock;
    return lock;
}

std::set<Session*>& sessions()
{
    alignas(std::set<Session*>) static unsigned char storage[sizeof(std::set<Session*>)];
    static auto* all = new (storage) std::set<Session*>;
    return *all;
}

// Descriptors as inotify_add_watch returned them; an event is matched to its directory by them.
// Real ones are positive, and -1 marks a directory that is not watched. The kernel's queue
// overflow event does carry -1, but it has no name, so watch_loop drops it before comparing.
struct Watch {
    int values = -1;
    int requests = -1;
    int answers = -1;
    int printer = -1;  // the printer's directory: its markers
    int jobs = -1;     // the spooler's job store
    int state = -1;    // the state directory: the spooler's printers
};

// Notifies the own values a change of `sources` changed, but `except` (notified already).
void notify_own(Session* session, unsigned sources, const std::string& except = std::string())
{
    for (const std::string& name : own_values_changed(session, sources))
        if (name != except) notify_changed(session, name);
}

// Returns the source bit of a marker file and 0 for other names. The printer's directory also
// holds the lock files, and lock_held closes a writable descriptor on them, which raises
// IN_CLOSE_WRITE there; the 0 keeps such a probe from counting as a change.
unsigned marker_source(const std::string& file)
{
    if (file == kProviderMarker) return SOURCE_PROVIDER;
    if (file == kWakeUpMarker) return SOURCE_WAKE_UP;
    return 0;
}

// Tells every session of the printer that a provider came or went.
void mark_provider_change(const std::string& printer)
{
    write_file_atomically(printer_directory(printer) + "/" + kProviderMarker, std::to_string(::getpid()));
}

void watch_loop(Session* session, Watch watch)
{
    // Aligned because events are read in place. One event takes at most 16 + 256 bytes with a
    // full-length name, so 8192 has room for many and a read cannot fail for want of space.
    alignas(inotify_event) char buffer[8192];
    while (true) {
        pollfd fds[2] = {{session->inotify, POLLIN, 0}, {session->wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) return;
        const ssize_t got = ::read(session->inotify, buffer, sizeof buffer);
        // The descriptor does not block, so an empty queue gives -1 here and the loop returns to
        // poll, where the wake pipe is seen too.
        if (got <= 0) continue;
        for (char* at = buffer; at < buffer + got;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            // Stepped on before the continue below, or a skipped event would be looked at again
            // without end. The length includes the padding after the name.
            at += sizeof(inotify_event) + event->len;
            if (event->len == 0 || event->name[0] == '.') continue;
            const std::string file = event->name;
            if (event->wd == watch.values) {
                const std::string name = name_from_file(file);
                notify_changed(session, name);
                // A written value may be the source of own values, so those are compared again;
                // leaving out the name just notified keeps it to one notification for the write.
                if (const unsigned source = own_source_of_value(name)) notify_own(session, source, name);
            } else if (event->wd == watch.requests) {
                serve_request(session, file);
            } else if (event->wd == watch.answers) {
                take_answer(session, file);
            } else if (event->wd == watch.printer && marker_source(file) != 0) {
                notify_own(session, marker_source(file));
            } else if (event->wd == watch.jobs && file == "jobs.txt") {
                notify_own(session, SOURCE_JOBS);
            } else if (event->wd == watch.state && file == "spooler.txt") {
                notify_own(session, SOURCE_PRINTERS);
            }
        }
    }
}

}  // namespace

Session* session_of(HANDLE manager)
{
    std::lock_guard<std::mutex> guard(sessions_lock());
    auto* session = static_cast<Session*>(manager);
    return sessions().count(session) != 0 ? session : nullptr;
}

namespace {

bool lock_held(const std::string& printer, const char* file)
{
    const std::string dir = printer_directory(printer);
    const int fd = ::open((dir + "/" + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A flock belongs to the open file, not to the process, so a lock held by another handle of
    // this same process is seen as well. Asking for a shared lock lets probes run side by side
    // without taking each other for a holder; the close drops it.
    const bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

// Takes the printer's lock file for this session; -1 when another holds it.
int take_lock(const std::string& printer, const char* file)
{
    // Closing the returned descriptor releases the lock, as does the end of the process, so a
    // crash leaves none behind. O_CLOEXEC keeps a started program from inheriting the descriptor
    // and holding the lock on.
    const int fd = ::open((printer_directory(printer) + "/" + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

bool provider_present(const std::string& printer)
{
    return lock_held(printer, "provider.lock") || lock_held(printer, "spooler.lock");
}

bool spooler_present(const std::string& printer) { return lock_held(printer, "spooler.lock"); }

}  // namespace status_manager

using namespace status_manager;

STATUS_MANAGER_EXPORT int OpenManagerExW(LPCWSTR printer, LPCWSTR, DWORD mode, HANDLE* manager)
{
    if (printer == nullptr || *printer == 0 || manager == nullptr) return SM_ERROR;
    *manager = nullptr;
    auto* session = new Session;
    session->printer_wide = printer;
    session->printer = win32::wide_to_utf8(printer);
    session->mode = mode;
    const std::string values = values_directory(session->printer);
    const std::string requests = requests_directory(session->printer);
    const std::string answers = answers_directory(session->printer);
    if (values.empty() || requests.empty() || answers.empty()) {
        delete session;
        return SM_ERROR;
    }
    if (mode == SM_MODE_PROVIDER || mode == SM_MODE_SPOOLER) {
        const int lock = take_lock(session->printer, mode == SM_MODE_PROVIDER ? "provider.lock" : "spooler.lock");
        if (lock < 0) {
            delete session;
            return SM_BUSY;
        }
        (mode == SM_MODE_PROVIDER ? session->provider_lock : session->spooler_lock) = lock;
    }
    session->inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (session->inotify < 0 || ::pipe2(session->wake, O_CLOEXEC) != 0) {
        if (session->inotify >= 0) ::close(session->inotify);
        if (session->provider_lock >= 0) ::close(session->provider_lock);
        if (session->spooler_lock >= 0) ::close(session->spooler_lock);
        delete session;
        return SM_ERROR;
    }
    Watch watch;
    // Values and markers count whether renamed into place or written directly; requests and
    // answers count on rename alone, when the file is complete.
    constexpr uint32_t kArrivals = IN_MOVED_TO | IN_CLOSE_WRITE;
    watch.values = ::inotify_add_watch(session->inotify, values.c_str(), kArrivals);
    watch.answers = ::inotify_add_watch(session->inotify, answers.c_str(), IN_MOVED_TO);
    if (mode == SM_MODE_PROVIDER || mode == SM_MODE_SPOOLER)
        watch.requests = ::inotify_add_watch(session->inotify, requests.c_str(), IN_MOVED_TO);
    // The sources of the manager's own values.
    const std::string state = win32::state_directory();
    // A watch can be added only to a directory that exists; without this, the job watch would fail
    // on a fresh state directory and stay -1.
    win32::make_directories(state + "/spool");
    watch.printer = ::inotify_add_watch(session->inotify, printer_directory(session->printer).c_str(),
                                        kArrivals | IN_DELETE);
    watch.jobs = ::inotify_add_watch(session->inotify, (state + "/spool").c_str(), IN_MOVED_TO);
    watch.state = ::inotify_add_watch(session->inotify, state.c_str(), IN_MOVED_TO);
    // Taken after the watches are in place, so a change made meanwhile is either in this baseline
    // or still queued as an event.
    own_values_changed(session, ~0u);  // what the first notifications are measured against
    if (mode == SM_MODE_PROVIDER) mark_provider_change(session->printer);
    {
        std::lock_guard<std::mutex> guard(sessions_lock());
        sessions().insert(session);
    }
    session->watcher = std::thread(watch_loop, session, watch);
    *manager = session;
    return SM_OK;
}

STATUS_MANAGER_EXPORT int OpenManagerExA(LPCSTR printer, LPCSTR client, DWORD mode, HANDLE* manager)
{
    if (printer == nullptr) return SM_ERROR;
    const std::u16string wide_printer = win32::utf8_to_wide(printer);
    const std::u16string wide_client = client != nullptr ? win32::utf8_to_wide(client) : std::u16string();
    return OpenManagerExW(wide_printer.c_str(), client != nullptr ? wide_client.c_str() : nullptr, mode, manager);
}

STATUS_MANAGER_EXPORT int CloseManager(HANDLE manager)
{
    Session* session = nullptr;
    {
        std::lock_guard<std::mutex> guard(sessions_lock());
        session = static_cast<Session*>(manager);
        // Whoever erases the entry does the closing: a second close of the handle, even at the
        // same time, gets SM_ERROR, as does null.
        if (sessions().erase(session) == 0) return SM_ERROR;
    }
    (void)!::write(session->wake[1], "x", 1);
    // The thread must be gone before its descriptors and the session are. Requests are served on
    // it, so a router must not close the handle that is serving it: a thread cannot join itself.
    session->watcher.join();
    ::close(session->inotify);
    ::close(session->wake[0]);
    ::close(session->wake[1]);
    const bool provider = session->provider_lock >= 0;
    if (session->provider_lock >= 0) ::close(session->provider_lock);
    if (session->spooler_lock >= 0) ::close(session->spooler_lock);
    // Written after the lock is released; the other way round, a quick watcher would still find
    // the provider present and see no change.
    if (provider) mark_provider_change(session->printer);
    delete session;
    return SM_OK;
}
