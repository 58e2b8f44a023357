// The service control manager: described services kept in one file of the state directory,
// changed under its lock, and a log of the stop and start requests beside it.
#include "platform/win32/service.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"

// Imitates a service control manager over a table of described services in the state directory.
// Each operation checks its handle, takes the lock file, loads the table, brings pending states up
// to date and then answers or changes it, and changes last only if the table is saved before the
// lock goes. Stop and start attempts on a known service are also logged to a second file under the
// same lock. Handles and start hooks belong to the process and have their own mutex. A handle
// holds the service's name rather than a pointer, because the table is loaded anew for each call.
struct SC_HANDLE__ {
    bool manager = false;
    std::string service;  // the stored name of an open service
    DWORD access = 0;
};

namespace {

// --- the table -----------------------------------------------------------------------

struct Service {
    win32::ServiceDescription description;
    // This is the current state; the state inside the description is the one it was described with
    // and is not stored in the file.
    DWORD state = SERVICE_RUNNING;
    ULONGLONG pending_until = 0;  // the tick a pending stop or start ends at
    DWORD check_point = 0;
};

using Table = std::vector<Service>;

const char kTableFile[] = "/services";
const char kRequestFile[] = "/service_requests";
const char kLockFile[] = "/services.lock";

bool same_name(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so a name does not match a longer one that starts with it, and
    // letter case is ignored.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

Service* find_service(Table& table, std::string_view name)
{
    for (Service& service : table)
        if (same_name(service.description.name, name))
            return &service;
    return nullptr;
}

bool storable_name(const std::string& name)
{
    // Tabs and line ends separate fields and records in the table file, and commas separate
    // dependencies, so a name with one of these could not be read back.
    return !name.empty() && name.find_first_of("\t,\r\n") == std::string::npos;
}

Table default_table()
{
    Service spooler;
    spooler.description.name = "Spooler";
    spooler.description.display_name = "Print Spooler";
    return {spooler};
}

// A pending time that has passed ends the stop or the start.
void settle(Service& service, ULONGLONG now)
{
    // Called on loading and again right after a stop or start is set, so a pending time of 0 ends
    // at once and the caller sees the final state.
    if ((service.state == SERVICE_STOP_PENDING || service.state == SERVICE_START_PENDING) &&
        now >= service.pending_until) {
        service.state = service.state == SERVICE_STOP_PENDING ? SERVICE_STOPPED : SERVICE_RUNNING;
        service.check_point = 0;
    }
}

// --- the files -------------------------------------------------------------------------
// One line a service: name, display name, state, wait hint, stop and start times, stop and
// start refusals, end of the pending time, check point and the dependencies joined by commas.

std::string join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Running up to and including the size keeps a trailing empty field: "a," gives "a" and "". An
    // empty text gives one empty part, not none.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A decimal field (a leading "-" allowed); false for anything else, so a damaged line is skipped.
bool parse_number(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > 20)
        return false;
    char* end = nullptr;
    errno = 0;
    // The whole text must be used up, so "12x" fails at the x; errno is cleared beforehand because
    // strtoll reports overflow only through it.
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == 0;
}

Table load_table(const std::string& state)
{
    std::ifstream in(state + kTableFile);
    // The default applies only when the file cannot be opened; a file that is there but empty
    // means no services at all.
    if (!in)
        return default_table();
    Table table;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line, '\t');
        // Name, display name, eight numbers and the dependencies make 11 fields; the last is
        // present even when empty, as the separator before it is still written.
        if (f.size() != 11 || f[0].empty())
            continue;
        long long n[8];
        bool numbers = true;
        for (int i = 0; i < 8; ++i)
            numbers = numbers && parse_number(f[2 + i], n[i]);
        // The range takes in the stopped, running and two pending states, the ones this table
        // uses.
        if (!numbers || n[0] < SERVICE_STOPPED || n[0] > SERVICE_RUNNING)
            continue;
        Service s;
        s.description.name = f[0];
        s.description.display_name = f[1];
        s.state = static_cast<DWORD>(n[0]);
        s.description.wait_hint = static_cast<DWORD>(n[1]);
        s.description.stop_pending_ms = static_cast<DWORD>(n[2]);
        s.description.start_pending_ms = static_cast<DWORD>(n[3]);
        s.description.stop_refusals = static_cast<LONG>(n[4]);
        s.description.start_refusals = static_cast<LONG>(n[5]);
        s.pending_until = static_cast<ULONGLONG>(n[6]);
        s.check_point = static_cast<DWORD>(n[7]);
        // Splitting an empty field would give one dependency with an empty name, which no service
        // could satisfy.
        if (!f[10].empty())
            s.description.depends_on = split(f[10], ',');
        table.push_back(std::move(s));
    }
    return table;
}

// The text goes to a second file that then takes the old one's place by rename, so a failed write
// leaves the last good table as it was.
bool save_table(const std::string& state, const Table& table)
{
    std::ostringstream out;
    for (const Service& s : table) {
        const win32::ServiceDescription& d = s.description;
        out << d.name << '\t' << d.display_name << '\t' << s.state << '\t' << d.wait_hint << '\t'
            << d.stop_pending_ms << '\t' << d.start_pending_ms << '\t' << d.stop_refusals << '\t'
            << d.start_refusals << '\t' << s.pending_until << '\t' << s.check_point << '\t' << join(d.depends_on)
            << '\n';
    }
    std::string path = state + kTableFile, fresh = path + ".new";
    {
        std::ofstream file(fresh, std::ios::trunc);
        file << out.str();
        // Flushing brings out write errors before the rename, and a file that could not be opened
        // fails here too. The enclosing block closes the file first.
        if (!file.flush())
            return false;
    }
    return std::rename(fresh.c_str(), path.c_str()) == 0;
}

void log_request(const std::string& state, const std::string& service, bool start, DWORD error)
{
    // Appending keeps earlier requests. The callers hold the table's lock, so lines from different
    // processes do not mix.
    std::ofstream out(state + kRequestFile, std::ios::app);
    out << GetTickCount64() << '\t' << service << '\t' << (start ? "start" : "stop") << '\t' << error << '\n';
}

// The table of the state directory under its lock, written back when changed.
class LockedTable {
public:
    // The lock is taken before the table is read and kept until destruction, so reading, changing
    // and saving form one step for other processes. Do not create a second one while the first
    // lives: flock treats each opening of the lock file separately, so the thread would wait for
    // itself.
    LockedTable() : state_(win32::state_directory())
    {
        lock_ = ::open((state_ + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A signal can interrupt the wait, which is then simply taken up again.
        if (lock_ >= 0)
            while (::flock(lock_, LOCK_EX) != 0 && errno == EINTR) {
            }
        table_ = load_table(state_);
        ULONGLONG now = GetTickCount64();
        // Settled states live in memory until someone saves; a reader that does not save loses
        // nothing, as the next load works them out again from the stored end time.
        for (Service& service : table_)
            settle(service, now);
    }
    ~LockedTable()
    {
        // Closing the descriptor releases the lock.
        if (lock_ >= 0)
            ::close(lock_);
    }
    LockedTable(const LockedTable&) = delete;
    LockedTable& operator=(const LockedTable&) = delete;

    Table& table() { return table_; }
    const std::string& state() const { return state_; }
    // Saving is explicit: destruction alone drops the changes.
    bool save() { return save_table(state_, table_); }

private:
    std::string state_;
    int lock_ = -1;
    Table table_;
};

// --- handles and hooks ---------------------------------------------------------------------

std::mutex handle_mutex;
// Guarded by handle_mutex, as are the hooks below. OpenServiceA takes this mutex while it holds
// the table's lock, so never wait for the table's lock with the mutex held, or two threads could
// block each other.
std::set<SC_HANDLE> open_handles;
std::map<std::string, win32::ServiceStartHook> start_hooks;

SC_HANDLE make_handle(bool manager, std::string service, DWORD access)
{
    SC_HANDLE handle = new SC_HANDLE__{manager, std::move(service), access};
    std::lock_guard<std::mutex> lock(handle_mutex);
    open_handles.insert(handle);
    return handle;
}

// The service an open service handle names, when it allows `access`; the last error set otherwise.
bool service_of(SC_HANDLE handle, DWORD access, std::string& name)
{
    // Membership is tested before the handle is read, so a closed or made-up pointer is not
    // followed. The name is copied out, and the mutex is free again before the caller locks the
    // table.
    std::lock_guard<std::mutex> lock(handle_mutex);
    if (handle == nullptr || open_handles.count(handle) == 0 || handle->manager) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Every requested bit must have been asked for when the handle was opened.
    if ((handle->access & access) != access) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    name = handle->service;
    return true;
}

void fill_status(const Service& service, SERVICE_STATUS* status)
{
    // Callers may pass their optional status pointer straight on; null means no answer is wanted.
    if (status == nullptr)
        return;
    bool pending = service.state == SERVICE_STOP_PENDING || service.state == SERVICE_START_PENDING;
    *status = SERVICE_STATUS{};
    status->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status->dwCurrentState = service.state;
    status->dwControlsAccepted = service.state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    // Check point and wait hint mean something only during a pending change and are 0 otherwise.
    status->dwCheckPoint = pending ? service.check_point : 0;
    status->dwWaitHint = pending ? service.description.wait_hint : 0;
}

// A refusal count: -1 refuses always, a positive count refuses and counts down.
bool take_refusal(LONG& refusals)
{
    // A count of 2 refuses twice and then lets requests through; -1 is not counted down and so
    // never runs out. The caller has to save the table for the count to last.
    if (refusals == 0)
        return false;
    if (refusals > 0)
        --refusals;
    return true;
}

// The dependants of `name` in stopping order: each one's own dependants before it.
void collect_dependants(const Table& table, const std::string& name, std::vector<const Service*>& order,
                        std::set<std::string>& seen)
{
    // With B needing A and C needing B, the call for A first descends into B, adds C and then B,
    // so stopping in list order meets no running dependant. The pointers lead into the table and
    // hold only while it is unchanged.
    for (const Service& candidate : table) {
        bool depends = false;
        for (const std::string& needed : candidate.description.depends_on)
            depends = depends || same_name(needed, name);
        if (!depends || seen.count(candidate.description.name) != 0)
            continue;
        // Marked before descending, so a service reached by two paths is listed once and a circle
        // of dependencies still ends.
        seen.insert(candidate.description.name);
        collect_dependants(table, candidate.description.name, order, seen);
        order.push_back(&candidate);
    }
}

}  // namespace

extern "C" {

SC_HANDLE OpenSCManagerA(LPCSTR machine, LPCSTR database, DWORD access)
{
    // Only this computer is served, so a null or empty machine name is accepted and another one
    // counts as unreachable.
    if (machine != nullptr && *machine != 0) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    if (database != nullptr && !same_name(database, "ServicesActive")) {
        SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
        return nullptr;
    }
    return make_handle(true, {}, access);
}

SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR name, DWORD access)
{
    {
        // The mutex is released at the end of this block, before the table's lock is waited for.
        std::lock_guard<std::mutex> lock(handle_mutex);
        if (manager == nullptr || open_handles.count(manager) == 0 || !manager->manager) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    LockedTable locked;
    const Service* service = find_service(locked.table(), name);
    if (service == nullptr) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    // The handle takes the stored spelling of the name, not the caller's, and the access as asked
    // for.
    return make_handle(false, service->description.name, access);
}

BOOL EnumDependentServicesA(SC_HANDLE service, DWORD state, LPENUM_SERVICE_STATUSA services, DWORD size,
                            LPDWORD needed, LPDWORD returned)
{
    std::string name;
    if (!service_of(service, SERVICE_ENUMERATE_DEPENDENTS, name))
        return FALSE;
    // Active and inactive are separate bits and "all" is both together, so the valid values form
    // one range.
    if (needed == nullptr || returned == nullptr || state < SERVICE_ACTIVE || state > SERVICE_STATE_ALL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedTable locked;
    std::vector<const Service*> order, listed;
    std::set<std::string> seen;
    collect_dependants(locked.table(), name, order, seen);
    std::size_t total = 0;
    for (const Service* dependant : order) {
        bool stopped = dependant->state == SERVICE_STOPPED;
        if ((state == SERVICE_ACTIVE && stopped) || (state == SERVICE_INACTIVE && !stopped))
            continue;
        listed.push_back(dependant);
        const std::string& display = dependant->description.display_name;
        // Each service needs its record and two terminated texts; the service name stands in for
        // an empty display name, here and in the copy below, which must agree for the size to fit.
        total += sizeof(ENUM_SERVICE_STATUSA) + dependant->description.name.size() + 1 +
                 (display.empty() ? dependant->description.name : display).size() + 1;
    }
    *needed = static_cast<DWORD>(total);
    *returned = 0;
    // The needed size is already stored, so a caller can ask with size 0, allocate and call again.
    // With nothing to list, the call succeeds even without a buffer.
    if (total > size || (total > 0 && services == nullptr)) {
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    // The texts follow the array of records in the same buffer, and the records point at them, so
    // the caller must keep the buffer whole.
    char* text = reinterpret_cast<char*>(services) + listed.size() * sizeof(ENUM_SERVICE_STATUSA);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const win32::ServiceDescription& d = listed[i]->description;
        const std::string& display = d.display_name.empty() ? d.name : d.display_name;
        services[i].lpServiceName = text;
        std::memcpy(text, d.name.c_str(), d.name.size() + 1);
        text += d.name.size() + 1;
        services[i].lpDisplayName = text;
        std::memcpy(text, display.c_str(), display.size() + 1);
        text += display.size() + 1;
        fill_status(*listed[i], &services[i].ServiceStatus);
    }
    *returned = static_cast<DWORD>(listed.size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status)
{
    if (control != SERVICE_CONTROL_STOP && control != SERVICE_CONTROL_INTERROGATE) {
        SetLastError(ERROR_INVALID_SERVICE_CONTROL);
        return FALSE;
    }
    std::string name;
    // Each control needs its own right on the handle: stopping one, asking for the status another.
    if (!service_of(service, control == SERVICE_CONTROL_STOP ? SERVICE_STOP : SERVICE_INTERROGATE, name))
        return FALSE;
    LockedTable locked;
    Service* target = find_service(locked.table(), name);
    if (target == nullptr) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return FALSE;
    }
    // Asking for the status changes nothing, so it is neither logged nor saved.
    if (control == SERVICE_CONTROL_INTERROGATE) {
        fill_status(*target, status);
        return TRUE;
    }
    DWORD error = ERROR_SUCCESS;
    if (target->state == SERVICE_STOPPED) {
        error = ERROR_SERVICE_NOT_ACTIVE;
    } else if (target->state != SERVICE_RUNNING) {
        error = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    } else {
        std::vector<const Service*> dependants;
        std::set<std::string> seen;
        collect_dependants(locked.table(), target->description.name, dependants, seen);
        // A dependant that is still stopping also blocks the stop; callers stop the dependants
        // first and wait until they have stopped.
        for (const Service* dependant : dependants)
            if (dependant->state != SERVICE_STOPPED)
                error = ERROR_DEPENDENT_SERVICES_RUNNING;
        // Tested last, so a stop that fails for another reason does not use up a refusal.
        if (error == ERROR_SUCCESS && take_refusal(target->description.stop_refusals))
            error = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    }
    if (error == ERROR_SUCCESS) {
        target->state = SERVICE_STOP_PENDING;
        target->pending_until = GetTickCount64() + target->description.stop_pending_ms;
        target->check_point = 1;
        // With a pending time of 0 the service is already stopped when the status is filled in;
        // otherwise the caller sees a pending stop.
        settle(*target, GetTickCount64());
    }
    fill_status(*target, status);
    log_request(locked.state(), target->description.name, false, error);
    // Saved after a refused request too, since the refusal count may have gone down. A failed save
    // replaces only success, so an earlier error is kept.
    if (!locked.save() && error == ERROR_SUCCESS)
        error = ERROR_WRITE_FAULT;
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status)
{
    std::string name;
    if (!service_of(service, SERVICE_QUERY_STATUS, name))
        return FALSE;
    if (status == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedTable locked;
    Service* target = find_service(locked.table(), name);
    if (target == nullptr) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return FALSE;
    }
    // Each query during a pending change raises the check point, and saving it lets a polling
    // caller see progress from one call to the next.
    if (target->state == SERVICE_STOP_PENDING || target->state == SERVICE_START_PENDING)
        ++target->check_point;
    fill_status(*target, status);
    locked.save();
    return TRUE;
}

BOOL StartServiceA(SC_HANDLE service, DWORD, LPCSTR*)
{
    std::string name;
    if (!service_of(service, SERVICE_START, name))
        return FALSE;
    DWORD error = ERROR_SUCCESS;
    {
        LockedTable locked;
        Service* target = find_service(locked.table(), name);
        if (target == nullptr) {
            SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
            return FALSE;
        }
        // A service that is still stopping or starting also lands here; only a stopped one can be
        // started.
        if (target->state != SERVICE_STOPPED)
            error = ERROR_SERVICE_ALREADY_RUNNING;
        for (const std::string& needed : target->description.depends_on) {
            const Service* dependency = find_service(locked.table(), needed);
            // Dependencies are not started along with the service: each must be known and already
            // running, and the first error found is kept.
            if (error == ERROR_SUCCESS && (dependency == nullptr || dependency->state != SERVICE_RUNNING))
                error = ERROR_SERVICE_DEPENDENCY_FAIL;
        }
        if (error == ERROR_SUCCESS && take_refusal(target->description.start_refusals))
            error = ERROR_SERVICE_REQUEST_TIMEOUT;
        if (error == ERROR_SUCCESS) {
            target->state = SERVICE_START_PENDING;
            target->pending_until = GetTickCount64() + target->description.start_pending_ms;
            target->check_point = 1;
            settle(*target, GetTickCount64());
        }
        log_request(locked.state(), target->description.name, true, error);
        if (!locked.save() && error == ERROR_SUCCESS)
            error = ERROR_WRITE_FAULT;
        // The stored name is taken while the table is still there, as the target pointer ends with
        // this block.
        name = target->description.name;
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    // The hook runs outside the table's lock: it may ask the manager itself.
    win32::ServiceStartHook hook = nullptr;
    {
        std::lock_guard<std::mutex> lock(handle_mutex);
        // Hooks are kept under the spelling they were set with, so the lookup compares without
        // regard to case. The hook is copied out and called after the mutex is released, so it can
        // open and close handles itself.
        for (const auto& [service_name, entry] : start_hooks)
            if (same_name(service_name, name))
                hook = entry;
    }
    if (hook != nullptr)
        hook();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle)
{
    std::lock_guard<std::mutex> lock(handle_mutex);
    // Erasing first makes a second close of the same handle fail here instead of deleting it
    // twice.
    if (handle == nullptr || open_handles.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete handle;
    return TRUE;
}

}  // extern "C"

namespace win32 {

ServiceDescription described_service(std::string name, std::string display_name, DWORD state,
                                     std::vector<std::string> depends_on)
{
    ServiceDescription d;
    d.name = std::move(name);
    d.display_name = std::move(display_name);
    d.state = state;
    d.depends_on = std::move(depends_on);
    return d;
}

bool describe_services(const std::vector<ServiceDescription>& services)
{
    Table table;
    for (const ServiceDescription& d : services) {
        // Names must be unique regardless of case, because lookups ignore it. A display name may
        // hold commas, since just the dependencies are split at them, and a service can begin only
        // running or stopped.
        if (!storable_name(d.name) || d.display_name.find_first_of("\t\r\n") != std::string::npos ||
            find_service(table, d.name) != nullptr ||
            (d.state != SERVICE_RUNNING && d.state != SERVICE_STOPPED))
            return false;
        Service s;
        s.description = d;
        s.state = d.state;
        table.push_back(std::move(s));
    }
    // Checked in a second pass, so a service may depend on one that comes later in the list.
    for (const Service& s : table)
        for (const std::string& needed : s.description.depends_on)
            if (!storable_name(needed) || find_service(table, needed) == nullptr)
                return false;
    // Everything is checked before the lock is taken, so a refused list leaves the stored table
    // alone. An accepted one replaces it whole, with the old states and refusal counts.
    LockedTable locked;
    locked.table() = std::move(table);
    return locked.save();
}

DWORD service_state(std::string_view name)
{
    LockedTable locked;
    const Service* service = find_service(locked.table(), name);
    // No service state has the value 0, so it can stand for an unknown name.
    return service == nullptr ? 0 : service->state;
}

std::vector<ServiceRequest> service_requests()
{
    // Held for its lock while the log is read, so that no request is being appended meanwhile.
    LockedTable locked;
    std::vector<ServiceRequest> requests;
    std::ifstream in(locked.state() + kRequestFile);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = split(line, '\t');
        // Lines without exactly four fields or with unreadable numbers are left out, and the rest
        // are still returned.
        if (f.size() != 4)
            continue;
        long long tick = 0, error = 0;
        if (parse_number(f[0], tick) && parse_number(f[3], error))
            requests.push_back({static_cast<ULONGLONG>(tick), f[1], f[2] == "start", static_cast<DWORD>(error)});
    }
    return requests;
}

void clear_service_requests()
{
    LockedTable locked;
    // Removing the file is enough, as the next logged request creates it again.
    std::remove((locked.state() + kRequestFile).c_str());
}

void set_service_start_hook(std::string_view service, ServiceStartHook hook)
{
    std::lock_guard<std::mutex> lock(handle_mutex);
    // A later hook for the same spelling replaces the earlier one, and a null hook turns the call
    // off.
    start_hooks[std::string(service)] = hook;
}

}  // namespace win32
