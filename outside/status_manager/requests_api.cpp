// Requests of clients: written as files for the provider, which hands each to the language
// monitor under its request prefix and writes the answer back.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "outside/status_manager/own_values.h"
#include "outside/status_manager/session.h"
#include "outside/status_manager/value_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/code_page.h"
#include "platform/win32/sync.h"
#include "platform/win32/wide_string.h"

namespace status_manager {
namespace {

// Client request values, the prefix the monitor knows them by (the printer name follows),
// and the value the monitor reads the request's bytes from, if it reads any.
struct RequestPrefix {
    // Compared as a whole name and without regard to case.
    const char16_t* request;
    const char16_t* prefix;
    bool exact;  // names the monitor knows without a printer name
    // Null when the monitor gets the bytes only as the data argument of its call.
    const char* stored_as;
};

// The table is also the list of accepted requests: start_request refuses a name that has no row.
// Whole names are compared, so "ToolBox" is not mistaken for "ToolBoxUstatusEnd" and the order of
// the rows does not matter.
static const RequestPrefix kRequestPrefixes[] = {
    {u"RefreshStatus", u"Refresh:", false, "RefreshStatus"},
    {u"ToolBoxUstatusStart_Send", u"ToolBoxUstatusStart_Send:", false, nullptr},
    {u"ToolBoxUstatusStart_MC", u"ToolBoxUstatusStart_MachineCheck:", false, nullptr},
    {u"ToolBoxUstatusStart", u"ToolBoxUstatusStart:", false, nullptr},
    {u"ToolBoxUstatusRead", u"ToolBoxUstatusRead:", false, "ToolBoxUstatusRead"},
    {u"ToolBoxUstatusEnd", u"ToolBoxUstatusEnd:", false, nullptr},
    {u"TBValue2", u"ToolBox2:", false, "TBValue2"},
    {u"ToolBox", u"ToolBox:", false, "TBValue"},
    {u"GetPJL", u"GetPJL:", false, nullptr},
    {u"Wake Up", u"Wake Up", true, nullptr},
    {u"Stop Polling", u"Stop Polling", true, nullptr},
    {u"Suspend", u"Suspend", true, nullptr},
    {u"IsWakeup", u"IsWakeup", true, nullptr},
};

// A request file: the name's size in bytes, the flags, the name (WCHARs), then the data.
constexpr DWORD kRequestCameWide = 0x1;  // the data is UTF-16 text of a W call
// Two 4-byte fields come before the name. For "ToolBox", 7 WCHARs, the name size is 14 and the
// data starts at 8 + 14 = 22.
constexpr std::size_t kRequestHeader = 8;

// Limits how long a direct request blocks its caller; an answer that comes later finds no entry
// and is dropped by take_answer.
constexpr auto kDirectAnswerWait = std::chrono::seconds(30);

// Route and context are set and read together under the lock, so a reader never pairs one router
// with the context of another.
struct Router {
    std::mutex lock;
    StatusManagerRouter route = nullptr;
    void* context = nullptr;
};

// The object is never deleted, so its mutex stays usable for threads that still run while the
// process's statics are destroyed.
Router& router()
{
    static Router* r = new Router;
    return *r;
}

const RequestPrefix* request_row(const std::u16string& request)
{
    for (const RequestPrefix& p : kRequestPrefixes)
        if (lstrcmpiW(request.c_str(), p.request) == 0) return &p;
    return nullptr;
}

// "RefreshStatus" for a printer P1 becomes "Refresh:P1", while "Wake Up" stays as it is. An empty
// result means the request is unknown, and callers use it as that test.
std::u16string monitor_name(const std::u16string& request, const std::u16string& printer)
{
    const RequestPrefix* p = request_row(request);
    if (p == nullptr) return std::u16string();
    return p->exact ? std::u16string(p->prefix) : p->prefix + printer;
}

// The monitor reads request texts as ANSI: a W call's UTF-16 text is converted, up to its
// terminator, and given one.
std::string ansi_request_text(const std::string& wide_bytes)
{
    // An odd last byte is dropped: 7 bytes give 3 units.
    std::u16string wide(wide_bytes.size() / 2, u'\0');
    std::memcpy(wide.data(), wide_bytes.data(), wide.size() * 2);
    // Without a terminator find returns npos, the largest value, so min keeps the whole text.
    wide.resize(std::min(wide.size(), wide.find(u'\0')));
    std::string ansi;
    if (!wide.empty()) {
        // The first call only measures. The length is passed explicitly, so the result has no
        // terminator of its own; if the conversion fails, the text is just the terminator added
        // below.
        const int needed = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                               nullptr, nullptr);
        if (needed > 0) {
            ansi.assign(static_cast<std::size_t>(needed), '\0');
            WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), needed, nullptr,
                                nullptr);
        }
    }
    ansi += '\0';
    return ansi;
}

// The request's bytes, as the value the monitor reads them from, for as long as the monitor's
// call lasts; a monitor that answers through the same value (ToolBox's reply in "TBValue")
// keeps its answer.
class StoredRequestValue {
public:
    // An empty path_ means there is nothing to clean up; it stays so when the request has no
    // stored value and is made so again when the write fails.
    StoredRequestValue(Session* session, const RequestPrefix* row, const std::string& bytes)
    {
        if (row == nullptr || row->stored_as == nullptr) return;
        path_ = values_directory(session->printer) + "/" + value_file_name(row->stored_as);
        bytes_ = bytes;
        if (!write_file_atomically(path_, bytes_)) path_.clear();
    }
    ~StoredRequestValue()
    {
        if (path_.empty()) return;
        // Bytes equal to those written are the request itself and are removed. Different bytes are
        // the monitor's answer and stay for the client to read.
        std::optional<std::string> now = read_file(path_);
        if (now && *now == bytes_) ::unlink(path_.c_str());
    }
    // A copy would have the same path and remove the value while the monitor's call still needs
    // it.
    StoredRequestValue(const StoredRequestValue&) = delete;
    StoredRequestValue& operator=(const StoredRequestValue&) = delete;

private:
    std::string path_;
    std::string bytes_;
};

std::string u32_bytes(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// Gives 0 when fewer than four bytes are left at the position, so callers that must tell a missing
// field from a zero check the size themselves.
DWORD read_u32(const std::string& bytes, std::size_t at)
{
    DWORD value = 0;
    if (bytes.size() >= at + 4) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Process id and session address mark the files of one session: process 1200 with its session at
// 0x7f10 and cookie 5 gives "1200-7f10-5". The closing '-' matters to take_answer, since without
// it the prefix of a session at 0x7f1 would match this file too.
std::string session_prefix(Session* session)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d-%llx-", static_cast<int>(getpid()),
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(session)));
    return text;
}

// The one-shot ToolBox requests put the client's bytes on the wire to the printer as they
// are: only the setting utility, run by someone who may administer the printer, sends them.
bool may_send(const Session* session, const std::u16string& name)
{
    if (lstrcmpiW(name.c_str(), u"ToolBox") != 0 && lstrcmpiW(name.c_str(), u"TBValue2") != 0) return true;
    if (session->mode != SM_MODE_SETTING_UTILITY) return false;
    // A copy, because OpenPrinterW takes non-const text. The handle is closed at once: being able
    // to open the printer with administer access is the whole test.
    std::u16string printer = session->printer_wide;
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.data(), &handle, &administer)) return false;
    ClosePrinter(handle);
    return true;
}

// Starts a request and returns before its answer. The answer is announced by a message, by an
// event, or, when neither is given, only through the session's condition, which direct_request
// waits on.
int start_request(HANDLE manager, const std::u16string& name, const BYTE* data, DWORD size, bool wide, HWND window,
                  UINT message, HANDLE event, LPDWORD cookie)
{
    Session* session = session_of(manager);
    if (session == nullptr || cookie == nullptr || monitor_name(name, session->printer_wide).empty()) return SM_ERROR;
    if (!may_send(session, name)) return SM_ERROR;
    // Without a provider the client gets an error at once and is not left waiting for an answer.
    if (!provider_present(session->printer)) return SM_ERROR;
    DWORD id = 0;
    {
        // The entry must exist before the file is written: the answer can arrive before
        // send_request returns, and take_answer drops an answer whose cookie it does not find.
        std::lock_guard<std::mutex> guard(session->lock);
        id = session->next_cookie++;
        Request request;
        request.window = window;
        request.message = message;
        request.event = event;
        session->requests[id] = request;
    }
    // Called without the lock, since it writes a file. On failure the entry is taken back, and the
    // caller's cookie is left untouched.
    if (send_request(session, id, name, data, size, wide).empty()) {
        std::lock_guard<std::mutex> guard(session->lock);
        session->requests.erase(id);
        return SM_ERROR;
    }
    *cookie = id;
    return SM_OK;
}

// Blocks until take_answer has stored the answer, so that must run on another thread. The wait
// releases the session's lock, which take_answer needs.
int direct_request(HANDLE manager, const std::u16string& name, const BYTE* data, DWORD size, bool wide)
{
    DWORD cookie = 0;
    const int started = start_request(manager, name, data, size, wide, nullptr, 0, nullptr, &cookie);
    if (started != SM_OK) return started;
    Session* session = session_of(manager);
    std::unique_lock<std::mutex> guard(session->lock);
    // All requests of the session share this condition, so the test looks at this cookie's own
    // entry and sleeps on when another request was answered.
    const bool answered = session->answered.wait_for(guard, kDirectAnswerWait, [&] { return session->requests[cookie].answered; });
    const LONG result = answered ? session->requests[cookie].result : SM_BUSY;
    // Removed after a timeout as well, since nobody else knows this cookie to collect the result.
    session->requests.erase(cookie);
    return result;
}

}  // namespace

std::string request_file_name(DWORD cookie) { return std::to_string(cookie); }

// Returns the file's name, or an empty string when it could not be written. The answer comes back
// under the same name in the answers directory. The size is ignored when data is null.
std::string send_request(Session* session, DWORD cookie, const std::u16string& name, const BYTE* data, DWORD size,
                         bool wide)
{
    const std::string file = session_prefix(session) + request_file_name(cookie);
    const std::string wide_name(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(WCHAR));
    std::string bytes = u32_bytes(static_cast<DWORD>(wide_name.size())) + u32_bytes(wide ? kRequestCameWide : 0) + wide_name;
    if (data != nullptr) bytes.append(reinterpret_cast<const char*>(data), size);
    if (!write_file_atomically(requests_directory(session->printer) + "/" + file, bytes)) return std::string();
    return file;
}

// A "Wake Up" the monitor took stands ("CompulsivePolling") until polling is stopped or
// suspended.
void mark_wake_up(Session* session, const std::u16string& request)
{
    // "CompulsivePolling" looks only at whether this marker exists, not at what it contains.
    const std::string marker = printer_directory(session->printer) + "/" + kWakeUpMarker;
    if (lstrcmpiW(request.c_str(), u"Wake Up") == 0)
        write_file_atomically(marker, "1");
    else if (lstrcmpiW(request.c_str(), u"Stop Polling") == 0 || lstrcmpiW(request.c_str(), u"Suspend") == 0)
        ::unlink(marker.c_str());
}

bool router_installed()
{
    std::lock_guard<std::mutex> guard(router().lock);
    return router().route != nullptr;
}

// Claims the request file, hands its bytes to the router and writes the result as the answer. A
// file that can be read but is malformed is answered too, so its sender does not wait in vain.
void serve_request(Session* session, const std::string& file)
{
    // The spooler service answers every request; a provider without a router leaves them to it.
    if (!router_installed() && spooler_present(session->printer)) return;
    const std::string path = requests_directory(session->printer) + "/" + file;
    // Two sessions may watch the requests (the monitor's and the service's): the one that
    // claims the file serves it.
    const std::string claimed = requests_directory(session->printer) + "/." + file + ".claimed";
    // A rename within a directory happens in one step, so it succeeds for one session only; the
    // other finds the file gone and leaves without answering.
    if (::rename(path.c_str(), claimed.c_str()) != 0) return;
    std::optional<std::string> bytes = read_file(claimed);
    ::unlink(claimed.c_str());
    if (!bytes) return;
    const DWORD name_size = read_u32(*bytes, 0);
    const DWORD flags = read_u32(*bytes, 4);
    // Stays the answer when the file is malformed, the request is unknown or no router is
    // installed.
    LONG answer = SM_ERROR;
    // The name size comes from the file, so it is checked before it is used: it must be even, as
    // WCHARs are two bytes, and a size of 14 needs a file of at least 22 bytes. Unknown flags fail
    // the request.
    if (name_size % 2 == 0 && bytes->size() >= kRequestHeader + static_cast<std::size_t>(name_size) &&
        (flags & ~kRequestCameWide) == 0) {
        std::u16string request(name_size / 2, u'\0');
        std::memcpy(request.data(), bytes->data() + kRequestHeader, name_size);
        const std::u16string value_name = monitor_name(request, session->printer_wide);
        std::string data = bytes->substr(kRequestHeader + name_size);
        const RequestPrefix* row = request_row(request);
        // Only text that goes into a stored value is converted; for other requests the router gets
        // the UTF-16 bytes as they came.
        if ((flags & kRequestCameWide) != 0 && row != nullptr && row->stored_as != nullptr) data = ansi_request_text(data);
        StatusManagerRouter route = nullptr;
        void* context = nullptr;
        {
            // Copied under the lock and called outside it, so a long monitor call does not block
            // router_installed or a change of router.
            std::lock_guard<std::mutex> guard(router().lock);
            route = router().route;
            context = router().context;
        }
        // Lives until the end of this block, past the monitor's call but not past the answer. By
        // the time a client sees the answer, the value holds the monitor's reply or the request's
        // bytes have been cleared away. A null row makes it do nothing.
        const StoredRequestValue stored(session, route != nullptr && !value_name.empty() ? row : nullptr, data);
        if (route != nullptr && !value_name.empty())
            answer = route(context, session->printer_wide.c_str(), value_name.c_str(),
                           reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
        // Any other answer leaves the marker as it was, so a failed "Stop Polling" does not end a
        // standing "Wake Up".
        if (answer == 0) mark_wake_up(session, request);
    }
    write_file_atomically(answers_directory(session->printer) + "/" + file, u32_bytes(static_cast<DWORD>(answer)));
}

// Files of other sessions are left in place for their owners. One of this session's own is removed
// even when its request is gone, as after a timed-out direct request.
void take_answer(Session* session, const std::string& file)
{
    const std::string prefix = session_prefix(session);
    if (file.compare(0, prefix.size(), prefix) != 0) return;
    const DWORD cookie = static_cast<DWORD>(std::strtoul(file.c_str() + prefix.size(), nullptr, 10));
    const std::string path = answers_directory(session->printer) + "/" + file;
    std::optional<std::string> bytes = read_file(path);
    ::unlink(path.c_str());
    if (!bytes) return;
    HWND window = nullptr;
    UINT message = 0;
    HANDLE event = nullptr;
    {
        std::lock_guard<std::mutex> guard(session->lock);
        auto found = session->requests.find(cookie);
        if (found == session->requests.end()) return;
        found->second.answered = true;
        // A provider answers with one LONG: a file of another size is damaged, and its
        // request failed rather than succeeded with whatever bytes it holds.
        found->second.result = bytes->size() == 4 ? static_cast<LONG>(read_u32(*bytes, 0)) : SM_ERROR;
        // Copied because the entry may be erased as soon as the lock is released. Event and
        // message go out after that, so a client they wake finds the result ready in
        // ResSetPrinterStatus.
        window = found->second.window;
        message = found->second.message;
        event = found->second.event;
        // Several direct requests may be waiting on this condition, and waking just one could pick
        // the wrong one.
        session->answered.notify_all();
    }
    if (event != nullptr) SetEvent(event);
    // Message 0 means that no window is to be told; event and direct requests pass it.
    if (message != 0) {
        // The completion goes the way notifications go.
        using Post = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
        static auto post = reinterpret_cast<Post>(dlsym(RTLD_DEFAULT, "PostMessageW"));
        // Here wparam carries the cookie, so one message number can serve several requests.
        if (post != nullptr) post(window, message, cookie, 0);
    }
}

}  // namespace status_manager

using namespace status_manager;

STATUS_MANAGER_EXPORT int SetReqPrinterStatusMsgW(HANDLE manager, LPCWSTR name, const BYTE* data, DWORD size,
                                                  HWND window, UINT message, LPDWORD cookie)
{
    // The wide flag marks the data, not only the name, as UTF-16 text, and serve_request decides
    // from it whether to convert.
    return name == nullptr ? SM_ERROR : start_request(manager, name, data, size, true, window, message, nullptr, cookie);
}

STATUS_MANAGER_EXPORT int SetReqPrinterStatusMsgA(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size,
                                                  HWND window, UINT message, LPDWORD cookie)
{
    return name == nullptr ? SM_ERROR
                           : start_request(manager, win32::utf8_to_wide(name), data, size, false, window, message, nullptr,
                                         cookie);
}

STATUS_MANAGER_EXPORT int SetReqPrinterStatusEventW(HANDLE manager, LPCWSTR name, const BYTE* data, DWORD size,
                                                    HANDLE event, LPDWORD cookie)
{
    return name == nullptr ? SM_ERROR : start_request(manager, name, data, size, true, nullptr, 0, event, cookie);
}

STATUS_MANAGER_EXPORT int SetReqPrinterStatusEventA(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size,
                                                    HANDLE event, LPDWORD cookie)
{
    return name == nullptr ? SM_ERROR
                           : start_request(manager, win32::utf8_to_wide(name), data, size, false, nullptr, 0, event, cookie);
}

// Hands out a result once: SM_BUSY keeps the entry for a later try, SM_OK removes it, and asking
// again then gives SM_ERROR. The return value tells only whether there is a result; the monitor's
// own answer is in *result.
STATUS_MANAGER_EXPORT int ResSetPrinterStatus(HANDLE manager, DWORD cookie, LONG* result)
{
    Session* session = session_of(manager);
    if (session == nullptr || result == nullptr) return SM_ERROR;
    std::lock_guard<std::mutex> guard(session->lock);
    auto found = session->requests.find(cookie);
    if (found == session->requests.end()) return SM_ERROR;
    if (!found->second.answered) return SM_BUSY;
    *result = found->second.result;
    session->requests.erase(found);
    return SM_OK;
}

// Returns the monitor's answer itself, SM_BUSY when none came in time, or SM_ERROR when the
// request could not be started.
STATUS_MANAGER_EXPORT int SetPrinterStatusDirectW(HANDLE manager, LPCWSTR name, const BYTE* data, DWORD size)
{
    return name == nullptr ? SM_ERROR : direct_request(manager, name, data, size, true);
}

STATUS_MANAGER_EXPORT int SetPrinterStatusDirectA(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size)
{
    return name == nullptr ? SM_ERROR : direct_request(manager, win32::utf8_to_wide(name), data, size, false);
}

// A null route removes the router. A call that serve_request has already begun goes on with the
// old pair, so the old context must outlive it.
STATUS_MANAGER_EXPORT void StatusManagerSetRouter(StatusManagerRouter route, void* context)
{
    std::lock_guard<std::mutex> guard(router().lock);
    router().route = route;
    router().context = context;
}
