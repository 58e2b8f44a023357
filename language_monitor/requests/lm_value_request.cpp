// Value-name requests (control id 0): the names compared in their fixed order, the poller
// controls, the installed options, the service tag, the display language and the PJL query.
#include <cstring>

#include "language_monitor/job/lm_job.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_lock.h"
#include "language_monitor/port/lm_tcp_client.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/requests/lm_request.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_manager_binding.h"
#include "language_monitor/status/lm_option_cache.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "language_monitor/status/lm_status.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sync.h"

namespace {

// Answers value requests made on a port handle. LmValueRequest converts the wide name to 8-bit
// text, finds the first matching name or prefix and passes one LmRequest to its handler. The
// handlers here share the port's poller flags, job flags and status values. Those that query the
// printer take the port lock, poll the device status, give up if the device error flag is then
// set, and release the lock at the end. The answer travels in the caller's buffer: these handlers
// return FALSE with ERROR_INVALID_PARAMETER even after filling it.
constexpr DWORD kPollerEndWaitMs = 4000;
constexpr DWORD kReplyWaitMs = 1000;
// A pause follows each read that has not yet brought the answer, so ten reads add up to 3 seconds
// of waiting, on top of the reads themselves, all under the port lock.
constexpr DWORD kQueryReadWaitMs = 300;
constexpr int kQueryReads = 10;
// Tells that the query was never sent: the port is not bidirectional, has no status table, or its
// lock or document could not be had. 0 means the answer was stored.
constexpr LONG kQueryNotRun = 1;

bool starts(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

void clear_terminated(LmPortContext* port) { port->jobFlags &= ~LM_JOB_MANAGER_TERMINATED; }

// wakeUpActive works as a latch: once set, further requests are refused until Stop Polling clears
// it. The terminated flag is cleared before that test, so a refused request clears it too.
BOOL wake_up(const LmRequest& r)
{
    LmPortContext* port = r.port;
    clear_terminated(port);
    if (port->poller.wakeUpActive) return LmAnswer(r, LM_ANSWER_REFUSED);
    port->poller.wakeUpActive = 1;
    LmStartJobPoller(port);
    if ((port->portKind & LM_PORT_OTHER) != 0) {
        // No poller runs on such a port: the request itself brings the bindings up to date.
        SyncBindings(port);
        // Cleared at once, because left at 1 it would have the next Wake Up refused before
        // reaching SyncBindings.
        port->poller.wakeUpActive = 0;
    }
    return LmAnswer(r, LM_ANSWER_DONE);
}

// Only lowers the flag. Unlike suspend, it neither signals the poller thread nor waits for it, so
// the thread may still be running when the answer goes out.
BOOL stop_polling(const LmRequest& r)
{
    if (!r.port->poller.wakeUpActive) return LmAnswer(r, LM_ANSWER_REFUSED);
    r.port->poller.wakeUpActive = 0;
    return LmAnswer(r, LM_ANSWER_DONE);
}

// Refused while a job is active. Otherwise the poller is asked to end and given up to 4 seconds;
// the result of the wait is not looked at, so DONE means that the thread was asked, not that it
// has ended.
BOOL suspend(const LmRequest& r)
{
    LmPortContext* port = r.port;
    if (LmJobActive(port)) return LmAnswer(r, LM_ANSWER_REFUSED);
    if (port->poller.pollerThread != nullptr) {
        // Set before the event is signalled, so the request is already in place when the poller
        // wakes.
        port->poller.suspendRequested = 1;
        if (port->poller.pollerStopEvent != nullptr) SetEvent(port->poller.pollerStopEvent);
        if (port->poller.pollerEndedEvent != nullptr)
            WaitForSingleObject(port->poller.pollerEndedEvent, kPollerEndWaitMs);
    }
    return LmAnswer(r, LM_ANSWER_DONE);
}

BOOL installed_option(const LmRequest& r)
{
    LmPortContext* port = r.port;
    // Stale values are refreshed by a device poll, since decoding a status record stores the
    // options anew. If the port lock cannot be had, the poll is skipped and the request goes on
    // with what is already kept.
    if (LmInstalledOptionsStale(port)) {
        clear_terminated(port);
        SyncBindings(port);
        bool taken = false;
        if (LmTakePortLock(port, taken)) {
            PollDeviceStatus(port);
            LmReleasePortLock(port, taken);
        }
    }
    if ((port->jobFlags & LM_JOB_DEVICE_ERROR) != 0) return LmAnswer(r, LM_ANSWER_NOT_AVAILABLE);
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    if (!LmInstalledOption(port, r.name, &bytes, &size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a buffer the caller learns the needed size. A buffer that is merely too small is not
    // refused: a 32-byte value and an 8-byte buffer give 8 bytes copied and 8 reported, so a
    // caller that needs the whole value has to ask for the size first.
    if (r.out == nullptr || r.outSize == 0) {
        if (r.returned != nullptr) *r.returned = size;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (bytes != nullptr) {
        const DWORD copied = r.outSize < size ? r.outSize : size;
        std::memcpy(r.out, bytes, copied);
        if (r.returned != nullptr) *r.returned = copied;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Sends a query framed by universal exits and reads the replies until `stored` tells that the
// parser kept the answer; the status code of the query.
LONG run_query(LmPortContext* port, const char* line, bool (*stored)(LmPortContext*))
{
    // These checks need no lock, so a query that cannot run costs neither a wait nor a device
    // poll. Job records on the port give a code of their own, which keeps a busy port apart from
    // one that cannot be queried.
    if (!LmIsBidirectional(port) || port->status.statusVariables == nullptr) return kQueryNotRun;
    if (port->records.jobRecordsHead != nullptr) return ERROR_INVALID_PRINTER_STATE;
    bool taken = false;
    if (!LmTakePortLock(port, taken)) return kQueryNotRun;
    PollDeviceStatus(port);
    // Stands unless a later step replaces it, so it is the result when the send fails, a read
    // fails or every read passes without the answer.
    LONG status = ERROR_INVALID_PRINTER_STATE;
    bool opened = false;
    if ((port->jobFlags & LM_JOB_DEVICE_ERROR) != 0) {
        status = ERROR_DEVICE_NOT_CONNECTED;
    } else if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) == 0 && !(opened = OpenStatusDocument(port) != FALSE)) {
        status = kQueryNotRun;
    } else {
        // Input left from an earlier exchange is drained before sending, so that it is not taken
        // for this query's reply.
        DrainBackChannel(false, port);
        char text[128];
        // The doubled percent signs come out single, so the service tag query is 9 + 22 + 9 = 40
        // bytes. snprintf returns the uncut length and that length is sent, so `line` must stay
        // within 109 characters to fit with both exits and the terminator.
        const int length = std::snprintf(text, sizeof text, "\x1b%%-12345X%s\x1b%%-12345X", line);
        if (LmSendRequestBytes(port, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(length))) {
            for (int i = 0; i < kQueryReads; ++i) {
                if (!ReadDeviceReplies(port, 0)) break;
                // The answer is recognised by its stored value, not by the reply itself. Callers
                // must therefore clear that value beforehand, or an old one would end the loop as
                // a success after the first read.
                if (stored(port)) {
                    status = 0;
                    break;
                }
                Sleep(kQueryReadWaitMs);
            }
        }
    }
    // Only a document opened here is closed; one that was already open is left to whoever opened
    // it. If the close fails, the flags stay and the port still counts as having an open document.
    if (opened && ClosePortDocument(port)) {
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
        port->channel.statusDocByPoller = 0;
    }
    LmReleasePortLock(port, taken);
    return status;
}

bool service_tag_stored(LmPortContext* port) { return port->status.serviceTag[0] != 0; }
bool language_stored(LmPortContext* port) { return port->status.displayLanguage != 0; }

// Clears the old tag, runs the query and keeps its status in the port, where a later
// LM_ServiceTagStatus request reads it without touching the device. A failed query hands out an
// empty string.
BOOL service_tag(const LmRequest& r)
{
    LmPortContext* port = r.port;
    clear_terminated(port);
    std::memset(port->status.serviceTag, 0, sizeof port->status.serviceTag);
    port->status.serviceTagStatus = run_query(port, "@PJL INFO SERVICETAG\r\n", service_tag_stored);
    if (r.out != nullptr && r.outSize > 0) {
        const char* text = port->status.serviceTagStatus == 0 ? port->status.serviceTag : "";
        // The terminator is counted, so a 7-character tag gives 8. The full length is reported
        // even when a smaller buffer cuts the copy.
        const DWORD length = static_cast<DWORD>(std::strlen(text)) + 1;
        std::memcpy(r.out, text, length <= r.outSize ? length : r.outSize);
        if (r.returned != nullptr) *r.returned = length;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// The same frame as a PJL query, with the number read by SNMP (network printers).
LONG snmp_language_query(LmPortContext* port)
{
    if (!LmIsBidirectional(port) || port->status.statusVariables == nullptr) return kQueryNotRun;
    if (port->records.jobRecordsHead != nullptr) return ERROR_INVALID_PRINTER_STATE;
    bool taken = false;
    if (!LmTakePortLock(port, taken)) return kQueryNotRun;
    PollDeviceStatus(port);
    // The flag is read after the poll, so a device just found in error is not asked over SNMP. No
    // status document is opened, as the answer does not come through the port's back channel.
    const LONG status =
        (port->jobFlags & LM_JOB_DEVICE_ERROR) != 0 ? ERROR_DEVICE_NOT_CONNECTED : SnmpReadDisplayLanguage(port);
    LmReleasePortLock(port, taken);
    return status;
}

BOOL display_language(const LmRequest& r)
{
    LmPortContext* port = r.port;
    clear_terminated(port);
    port->status.displayLanguage = 0;
    port->status.displayLanguageStatus = LmIsStandardTcpPort(port)
                                             ? snmp_language_query(port)
                                             : run_query(port, "@PJL DINQUIRE LANG\r\n", language_stored);
    // The value is handed out whatever the status: it was zeroed before the query, so 0 tells that
    // no language was stored, and LM_DisplayLangStatus gives the reason. A buffer under two bytes
    // receives nothing.
    if (r.out != nullptr && r.outSize >= sizeof(WORD)) {
        std::memcpy(r.out, &port->status.displayLanguage, sizeof(WORD));
        if (r.returned != nullptr) *r.returned = sizeof(WORD);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Only queries pass: the name reaches anyone who may read the printer's data, and a command
// that changes the printer must not. A universal exit anywhere makes the printer read commands
// afresh, so it ends a line as a line feed does.
bool query_only(const char* text)
{
    // Compared case-sensitively at the very start of a line, so a query in lower case or after a
    // leading space is refused.
    static const char* const kQueries[] = {"@PJL INFO", "@PJL INQUIRE", "@PJL DINQUIRE", "@PJL ECHO"};
    static const char kUel[] = "\x1b%-12345X";
    constexpr std::size_t kUelLength = sizeof kUel - 1;
    const char* line = text;
    const char* uel = std::strstr(line, kUel);
    for (;;) {
        // A found exit stays valid until the scan has moved past it, and only then is the next one
        // sought. A null needs no new search, as no exit lies further on.
        if (uel != nullptr && uel < line) uel = std::strstr(line, kUel);
        const char* feed = std::strchr(line, '\n');
        // The nearer mark ends the line. In "@PJL INFO STATUS", a line feed, an exit and "@PJL
        // SET", the first line passes, the exit leaves an empty piece that counts as blank, and
        // the scan resumes 9 bytes on at "@PJL SET", which refuses the whole text.
        const char* end = uel != nullptr && (feed == nullptr || uel < feed) ? uel : feed;
        const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
        bool blank = true;
        for (std::size_t i = 0; i < length; ++i)
            if (line[i] != '\r' && line[i] != ' ') blank = false;
        if (!blank) {
            bool known = false;
            for (const char* query : kQueries)
                if (std::strncmp(line, query, std::strlen(query)) == 0) known = true;
            if (!known) return false;
        }
        if (end == nullptr) break;
        line = end + (end == uel ? kUelLength : 1);
    }
    return true;
}

// The query on a fresh raw connection to a network printer; the reply fills the output.
void tcp_query(LmPortContext* port, const char* text, BYTE* out, DWORD outSize)
{
    TcpRawClient* client = TcpOpenPort(port->portName, 0);
    // The connection serves this one query and does not use the port's status document. If
    // connecting or sending fails, the output is not written.
    if (client != nullptr &&
        TcpSend(client, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text))) == 1) {
        DWORD received = 0;
        TcpReceive(client, out, outSize, &received);
    }
    TcpClose(client);
}

// The query over the port's status document; the reply fills the output.
void port_query(LmPortContext* port, const char* text, BYTE* out, DWORD outSize)
{
    bool opened = false;
    if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) == 0 && !(opened = OpenStatusDocument(port) != FALSE)) return;
    DrainBackChannel(false, port);
    if (LmSendRequestBytes(port, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)))) {
        // Gives the printer one second to answer before the single read pass that follows; the
        // port lock is held meanwhile.
        Sleep(kReplyWaitMs);
        DWORD size = outSize;
        DWORD filled = 0;
        // ReadAllFromDevice takes the buffer and its size by address and may change both, so it
        // cannot be given the caller's output. LmFree then gets whichever pointer is current, and
        // at most outSize bytes are copied out.
        auto* reply = static_cast<BYTE*>(LmAlloc(size));
        if (reply != nullptr && ReadAllFromDevice(port, &reply, &size, &filled))
            std::memcpy(out, reply, filled < outSize ? filled : outSize);
        LmFree(reply);
    }
    if (opened && ClosePortDocument(port)) {
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
        port->channel.statusDocByPoller = 0;
    }
}

BOOL get_pjl(const LmRequest& r, const char* text)
{
    LmPortContext* port = r.port;
    clear_terminated(port);
    if (!LmHasBuffer(r)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The text is checked before the lock is taken, so a refused one causes no device traffic at
    // all. Accepted text is sent as the caller wrote it; unlike run_query, no universal exits are
    // added around it.
    const bool allowed = query_only(text) && LmIsBidirectional(port) && port->status.statusVariables != nullptr &&
                         port->records.jobRecordsHead == nullptr;
    bool taken = false;
    if (allowed && LmTakePortLock(port, taken)) {
        PollDeviceStatus(port);
        if ((port->jobFlags & LM_JOB_DEVICE_ERROR) == 0) {
            if (LmIsStandardTcpPort(port))
                tcp_query(port, text, r.out, r.outSize);
            else
                port_query(port, text, r.out, r.outSize);
        }
        LmReleasePortLock(port, taken);
    }
    if (r.returned != nullptr) *r.returned = sizeof(LONG);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace

bool LmHasBuffer(const LmRequest& request) { return request.out != nullptr && request.outSize >= sizeof(LONG); }

// The common ending of requests answered by one LONG. The buffer is checked only here, after the
// handler has done its work, so flags a handler has changed stay changed when the caller gets
// ERROR_INSUFFICIENT_BUFFER.
BOOL LmAnswer(const LmRequest& request, LONG answer)
{
    if (!LmHasBuffer(request)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(request.out, &answer, sizeof answer);
    if (request.returned != nullptr) *request.returned = sizeof answer;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL LmValueRequest(HANDLE hPort, LPWSTR pValueName, LPWSTR, DWORD, LPWSTR lpOutBuffer, DWORD cbOutBuffer,
                    LPDWORD lpcbReturned)
{
    auto* port = static_cast<LmPortContext*>(hPort);
    if (pValueName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char* name = LmWideToAnsi(pValueName);
    if (name == nullptr) return FALSE;
    LmRequest r{port, name, pValueName, nullptr, reinterpret_cast<BYTE*>(lpOutBuffer), cbOutBuffer, lpcbReturned};
    // The prefix is measured in 8-bit characters but skipped in wide ones, which agrees because
    // the prefixes are plain ASCII: "Refresh:" moves the pointer by 8. What follows is the printer
    // name for the handler.
    auto with_printer = [&](const char* prefix) {
        r.printer = pValueName + std::strlen(prefix);
        return &r;
    };
    BOOL result = FALSE;
    if (std::strcmp(name, "IsWakeup") == 0) {
        result = LmAnswer(r, LM_ANSWER_AWAKE);
    } else if (starts(name, "Refresh:")) {
        result = HandleRefreshRequest(*with_printer("Refresh:"));
    } else if (std::strcmp(name, "Wake Up") == 0) {
        result = wake_up(r);
    } else if (std::strcmp(name, "Stop Polling") == 0) {
        result = stop_polling(r);
    } else if (std::strcmp(name, "Suspend") == 0) {
        result = suspend(r);
    } else if (LmIsInstalledOptionName(name)) {
        result = installed_option(r);
    } else if (starts(name, "LM_ServiceTagStatus")) {
        // The Status names must be tested before their shorter forms: "LM_ServiceTagStatus" also
        // starts with "LM_ServiceTag" and would otherwise clear the tag and run a new query
        // instead of reporting the last one.
        result = LmAnswer(r, port->status.serviceTagStatus);
    } else if (starts(name, "LM_DisplayLangStatus")) {
        result = LmAnswer(r, port->status.displayLanguageStatus);
    } else if (starts(name, "LM_DisplayLang")) {
        result = display_language(r);
    } else if (starts(name, "LM_ServiceTag")) {
        result = service_tag(r);
    } else if (starts(name, "ToolBoxUstatusStart_MachineCheck:")) {
        result = HandleUstatusStart(*with_printer("ToolBoxUstatusStart_MachineCheck:"), 1);
    } else if (starts(name, "ToolBoxUstatusStart_Send:")) {
        result = HandleUstatusStart(*with_printer("ToolBoxUstatusStart_Send:"), 0);
    } else if (starts(name, "ToolBoxUstatusStart:")) {
        result = HandleUstatusStart(*with_printer("ToolBoxUstatusStart:"), 1);
    } else if (starts(name, "ToolBoxUstatusRead:")) {
        result = HandleUstatusRead(*with_printer("ToolBoxUstatusRead:"));
    } else if (starts(name, "ToolBoxUstatusEnd:")) {
        result = HandleUstatusEnd(*with_printer("ToolBoxUstatusEnd:"));
    } else if (starts(name, "ToolBox2:")) {
        result = HandleToolBoxRequest(*with_printer("ToolBox2:"), false);
    } else if (starts(name, "ToolBox:")) {
        result = HandleToolBoxRequest(*with_printer("ToolBox:"), true);
    } else if (starts(name, "GetPJL:")) {
        // The caller packs 8-bit text into the wide name after the prefix.
        const auto* bytes = reinterpret_cast<const char*>(pValueName + 7);
        // Taken from the wide name, because the conversion to `name` does not keep packed bytes as
        // they are. The offset 7 is the length of "GetPJL:" and must change with it.
        result = get_pjl(r, bytes);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    // Saved around LmFree, which could change the last error; the handlers report their outcome
    // through it.
    const DWORD error = GetLastError();
    LmFree(name);
    SetLastError(error);
    return result;
}
