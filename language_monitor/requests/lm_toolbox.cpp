// Requests the status manager forwards from its clients: the status refresh and the ToolBox
// exchange, whose replies go back through "TBValue" and "RWResult".
#include <cstring>
#include <string>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_lock.h"
#include "language_monitor/port/lm_tcp_client.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/requests/lm_request.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_manager_binding.h"
#include "language_monitor/status/lm_reply_parser.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "language_monitor/status/lm_status.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"

namespace {

// Carries out device requests that clients leave in values of the status manager: the request text
// is read from a value, sent to the printer, and the reply and result code are written back as
// values. A ToolBox request is one whole exchange under the port lock. A USTATUS exchange spans
// calls: the start sets channelBusy and, on a Standard TCP/IP port, keeps a connection in the port
// context; reads send or fetch; the end closes it and clears the mark. ToolBox, start and read
// poll the device and must pass LmPrinterChecks before they exchange anything.
constexpr DWORD kReplyBuffer = 8192;
// The pause falls between reads, so five reads wait 4 x 300 = 1200 ms on top of the reads
// themselves.
constexpr DWORD kReplyReadWaitMs = 300;
constexpr int kReplyReads = 5;
constexpr DWORD kPartialSendWaitMs = 3000;

// The binding of the printer named in the request, found after the bindings were brought up
// to date: a queue added on the port since is bound, one moved away is not answered for.
LmPrinterBinding* named_binding(const LmRequest& r)
{
    // Callers treat NULL as a refusal. A binding that is returned has getPrinterStatus set, which
    // is why read_value calls it unchecked.
    if (r.printer == nullptr || r.port->status.statusVariables == nullptr) return nullptr;
    SyncBindings(r.port);
    BindStatusManager(r.port);
    if (!LmIsBidirectional(r.port)) return nullptr;
    LmPrinterBinding* binding = FindBindingByPrinterName(r.printer, r.port);
    if (binding == nullptr || binding->getPrinterStatus == nullptr) return nullptr;
    return binding;
}

bool writable(const LmPrinterBinding* binding)
{
    // Reading a value does not need this: a binding with LM_BINDING_BIDI_OFF can still be found,
    // but its values are not written.
    return binding != nullptr && binding->manager != nullptr && binding->updatePrinterStatus != nullptr &&
           (binding->flags & LM_BINDING_BIDI_OFF) == 0;
}

int write_value(LmPrinterBinding* binding, const char* name, const void* bytes, DWORD size)
{
    // The refusal code comes back like a result of the manager, so HandleToolBoxRequest can pass
    // it on as its answer.
    if (!writable(binding)) return LM_ANSWER_REFUSED;
    return binding->updatePrinterStatus(binding->manager, name, static_cast<const BYTE*>(bytes), size);
}

void write_result(LmPrinterBinding* binding, LONG result) { write_value(binding, "RWResult", &result, sizeof result); }

int write_reply(LmPrinterBinding* binding, const BYTE* reply, DWORD length)
{
    // The copy supplies the terminator that the reply lacks, so length + 1 bytes can be read. An
    // empty reply is written as a single zero byte.
    std::string text(reinterpret_cast<const char*>(reply), length);
    return write_value(binding, "TBValue", text.c_str(), length + 1);
}

// A value of the manager, read with its size first; false when either read fails.
bool read_value(LmPrinterBinding* binding, const char* name, std::string& value)
{
    DWORD needed = 0;
    // This call only asks for the size, so its result is ignored; a size still at 0 means there is
    // nothing to read.
    binding->getPrinterStatus(binding->manager, name, nullptr, 0, &needed);
    if (needed == 0) return false;
    value.assign(needed, '\0');
    // The string keeps the full size the manager gave, terminator included if it was counted;
    // callers measure the text with strlen before sending it.
    return binding->getPrinterStatus(binding->manager, name, reinterpret_cast<LPBYTE>(value.data()), needed,
                                     &needed) == 0;
}

bool open_document(LmPortContext* port, bool& opened)
{
    opened = false;
    // A document that is already open belongs to someone else: opened stays false, and
    // close_document then leaves it alone.
    if ((port->jobFlags & LM_JOB_DOCUMENT_OPEN) != 0) return true;
    if (!OpenStatusDocument(port)) return false;
    opened = true;
    return true;
}

void close_document(LmPortContext* port, bool opened)
{
    if (!opened) return;
    // The open flag is cleared only when the close succeeded, so it keeps matching the port's real
    // state.
    if (ClosePortDocument(port)) port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    port->channel.statusDocByPoller = 0;
}

// Everything the device sends in `reads` rounds; false when a read failed.
bool read_reply(LmPortContext* port, int reads, std::string& reply)
{
    reply.clear();
    DWORD size = kReplyBuffer;
    DWORD filled = 0;
    auto* buffer = static_cast<BYTE*>(LmAlloc(size));
    if (buffer == nullptr) return false;
    bool ok = true;
    for (int i = 0; i < reads && ok; ++i) {
        if (i > 0) Sleep(kReplyReadWaitMs);
        // Buffer, size and fill count go by address and carry over from round to round, so each
        // round adds to the bytes before it. The free below uses whatever block the pointer holds
        // by then.
        ok = ReadAllFromDevice(port, &buffer, &size, &filled) != FALSE;
    }
    // After a failed read the reply stays empty, even if earlier rounds brought bytes.
    if (ok) reply.assign(reinterpret_cast<const char*>(buffer), filled);
    LmFree(buffer);
    return ok;
}

// The raw channel of a Standard TCP/IP port: one exchange on a fresh connection.
LONG tcp_request(LmPortContext* port, const std::string& request, bool wantsReply, std::string& reply)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(request.data());
    // Sending stops at the first zero byte, so the terminator stored with the value does not reach
    // the printer.
    const auto length = static_cast<DWORD>(std::strlen(request.c_str()));
    if (!wantsReply) {
        // Without a reply to wait for, a non-blocking connection that is closed right after the
        // send is enough.
        TcpRawClient* client = TcpOpenPort(port->portName, 0);
        const bool sent = client != nullptr && TcpSend(client, bytes, length) == 1;
        TcpClose(client);
        return sent ? LM_ANSWER_DONE : LM_ANSWER_EXCHANGE_FAILED;
    }
    char* address = GetPortAddress(port->portName);
    if (address == nullptr) return LM_ANSWER_EXCHANGE_FAILED;
    std::string buffer(kReplyBuffer, '\0');
    DWORD received = 0;
    const int exchanged =
        TcpExchange(address, bytes, length, reinterpret_cast<BYTE*>(buffer.data()), kReplyBuffer, &received);
    LmFree(address);
    // Bytes that arrived are kept whatever the exchange returned: a return of 0 with 12 bytes is a
    // success, a return of 0 with none is a failure, and a return of 1 with none is a success with
    // an empty reply.
    reply.assign(buffer.data(), received);
    // A printer keeps the connection open: the receive time-out ends a good exchange too.
    return exchanged == 0 && received == 0 ? LM_ANSWER_EXCHANGE_FAILED : LM_ANSWER_DONE;
}

TcpRawClient* exchange_connection(LmPortContext* port) { return port->network.tcpConnection; }

void close_exchange_connection(LmPortContext* port)
{
    TcpClose(exchange_connection(port));
    // Clearing the pointer keeps a later start or end from closing the same client twice.
    port->network.tcpConnection = nullptr;
}

}  // namespace

bool LmChannelTaken(const LmPortContext* port)
{
    // channelBusy stays set from a successful HandleUstatusStart to HandleUstatusEnd, so a second
    // start, a ToolBox request or a refresh in between is turned away.
    return port->records.jobRecordsHead != nullptr || (port->jobFlags & LM_JOB_ACTIVE) != 0 ||
           port->channel.channelBusy != 0;
}

LONG LmPrinterChecks(LmPortContext* port, const LmPrinterBinding* binding)
{
    // The first failing check decides the answer. The missing status comes first, because the
    // later checks read words of that status.
    if (LmStatusValue(port, "PrinterStatus") == nullptr) return LM_ANSWER_REFUSED;
    if ((LmPrinterStatusWord(port, 1) & 0x100) != 0) return LM_ANSWER_PRINTER_UNAVAILABLE;
    // One shared bit is enough: masks 0x6 and 0x2 match, while 0x4 and 0x3 have no bit in common
    // and give LM_ANSWER_OTHER_MODEL.
    if ((port->status.modelMask & binding->modelMask) == 0) return LM_ANSWER_OTHER_MODEL;
    if ((LmPrinterStatusWord(port, 2) & 0x8) != 0) return LM_ANSWER_BUSY;
    return LM_ANSWER_DONE;
}

bool LmSendRequestBytes(LmPortContext* port, const BYTE* bytes, DWORD count)
{
    DWORD accepted = 0;
    const BOOL sent = SendToDevice(port, bytes, count, &accepted, FALSE);
    // A failed send that still got some bytes accepted goes on, and the loop below tries to push
    // out the rest.
    if (!sent && accepted == 0) return false;
    if (port->channel.pendingLength > 0) Sleep(kPartialSendWaitMs);
    while (port->channel.pendingLength > 0) {
        const DWORD before = port->channel.pendingLength;
        SendToDevice(port, nullptr, 0, &accepted, FALSE);
        // Each round must shrink the pending bytes, which bounds the loop. Going from 4096 to 1024
        // continues; staying at 1024 drops them and reports failure.
        if (port->channel.pendingLength >= before) {
            LmDropPending(port);
            return false;
        }
    }
    return true;
}

BOOL HandleToolBoxRequest(const LmRequest& r, bool wantsReply)
{
    LmPortContext* port = r.port;
    port->jobFlags &= ~LM_JOB_MANAGER_TERMINATED;
    port->status.publishReplies = 0;
    LmPrinterBinding* binding = named_binding(r);
    if (binding == nullptr) return LmAnswer(r, LM_ANSWER_REFUSED);
    LONG result = LM_ANSWER_DONE;
    std::string reply;
    bool opened = false;
    bool taken = false;
    bool locked = false;
    // Even without an answer buffer the request runs on to the end, so that the client finds a
    // result in "RWResult".
    if (!LmHasBuffer(r)) {
        result = LM_ANSWER_NO_BUFFER;
    } else if ((port->jobFlags & LM_JOB_ACTIVE) != 0 || port->channel.channelBusy) {
        result = LM_ANSWER_BUSY;
    } else {
        std::string request;
        // Requests that want a reply and those that do not use separate values, so one kind does
        // not pick up the other's text.
        if (!read_value(binding, wantsReply ? "TBValue" : "TBValue2", request) || LmChannelTaken(port)) {
            result = LM_ANSWER_REFUSED;
        } else if (!(locked = LmTakePortLock(port, taken)) || LmChannelTaken(port)) {
            // The channel is checked again once the lock is held, since a job may have started
            // during the wait. In that case locked is already true and the release below still
            // happens.
            result = LM_ANSWER_BUSY;
        } else {
            // The checks judge the stored status, so it is refreshed first.
            PollDeviceStatus(port);
            result = LmPrinterChecks(port, binding);
            if (result == LM_ANSWER_DONE && LmIsStandardTcpPort(port)) {
                result = tcp_request(port, request, wantsReply, reply);
            } else if (result == LM_ANSWER_DONE && !open_document(port, opened)) {
                result = LM_ANSWER_REFUSED;
            } else if (result == LM_ANSWER_DONE) {
                // Bytes left over from earlier traffic are read away first, or they would be taken
                // for the reply to this request.
                DrainBackChannel(false, port);
                port->status.publishReplies = 1;
                const DWORD length = static_cast<DWORD>(std::strlen(request.c_str()));
                if (!LmSendRequestBytes(port, reinterpret_cast<const BYTE*>(request.data()), length))
                    result = LM_ANSWER_EXCHANGE_FAILED;
                else if (wantsReply && !read_reply(port, kReplyReads, reply))
                    result = LM_ANSWER_EXCHANGE_FAILED;
            }
        }
    }
    int reply_written = 0;
    // The reply is written even after a failure, then as an empty text, so a client does not read
    // the reply of an earlier request as its own.
    if (wantsReply) reply_written = write_reply(binding, reinterpret_cast<const BYTE*>(reply.data()),
                                                static_cast<DWORD>(reply.size()));
    close_document(port, opened);
    // The result follows the reply, so a client that sees "RWResult" change finds "TBValue"
    // already written.
    write_result(binding, result);
    if (locked) LmReleasePortLock(port, taken);
    if (result == LM_ANSWER_NO_BUFFER) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // A good exchange whose reply could not be stored answers with the code of that write, for
    // example -19 when the binding is not writable.
    return LmAnswer(r, result != LM_ANSWER_DONE ? result : reply_written);
}

BOOL HandleUstatusStart(const LmRequest& r, int connectionMode)
{
    LmPortContext* port = r.port;
    port->jobFlags &= ~LM_JOB_MANAGER_TERMINATED;
    port->status.publishReplies = 0;
    LmPrinterBinding* binding = named_binding(r);
    if (binding == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG result = LM_ANSWER_DONE;
    // This also refuses a second start while an exchange is already open.
    if (LmChannelTaken(port)) {
        result = LM_ANSWER_BUSY;
    } else {
        PollDeviceStatus(port);
        result = LmPrinterChecks(port, binding);
        if (result == LM_ANSWER_DONE && LmIsStandardTcpPort(port)) {
            // The connection stays open for the exchange; the mode says whether reads are patient.
            close_exchange_connection(port);
            // A connection left from an earlier exchange was closed just above, so the port
            // context holds at most one.
            port->network.tcpConnection = TcpOpenPort(port->portName, connectionMode);
            if (port->network.tcpConnection == nullptr) result = LM_ANSWER_EXCHANGE_FAILED;
        } else if (result == LM_ANSWER_DONE) {
            // On other ports the document is opened just to clear old replies from the back
            // channel; each read opens its own again.
            bool opened = false;
            if (!open_document(port, opened))
                result = LM_ANSWER_EXCHANGE_FAILED;
            else
                DrainBackChannel(false, port);
            close_document(port, opened);
        }
    }
    write_result(binding, result);
    if (result == LM_ANSWER_DONE) {
        // The mark outlives this call and has to be cleared by HandleUstatusEnd. FALSE is returned
        // on success too: the outcome travels in "RWResult", and the last error is set on failure.
        port->channel.channelBusy = 1;
        return FALSE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL HandleUstatusRead(const LmRequest& r)
{
    LmPortContext* port = r.port;
    port->status.publishReplies = 0;
    LmPrinterBinding* binding = named_binding(r);
    if (binding == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG result = LM_ANSWER_DONE;
    std::string reply;
    bool opened = false;
    std::string request;
    // A read needs a successful start before it; otherwise it ends with LM_ANSWER_NO_EXCHANGE.
    if (!port->channel.channelBusy) {
        result = LM_ANSWER_NO_EXCHANGE;
    } else if (!read_value(binding, "ToolBoxUstatusRead", request)) {
        result = LM_ANSWER_REFUSED;
    } else if (port->records.jobRecordsHead != nullptr || (port->jobFlags & LM_JOB_ACTIVE) != 0) {
        // LmChannelTaken cannot be used here, because it counts channelBusy, which this exchange
        // has set itself; only jobs and their records are tested.
        result = LM_ANSWER_BUSY;
    } else {
        PollDeviceStatus(port);
        result = LmPrinterChecks(port, binding);
        // The value's text picks the direction: one that begins with "GetResponse" fetches what
        // the printer has sent, and other text is itself sent to the printer.
        const bool fetch = request.rfind("GetResponse", 0) == 0;
        if (result == LM_ANSWER_DONE && LmIsStandardTcpPort(port)) {
            TcpRawClient* connection = exchange_connection(port);
            if (fetch) {
                std::string buffer(kReplyBuffer, '\0');
                DWORD received = 0;
                TcpReceive(connection, reinterpret_cast<BYTE*>(buffer.data()), kReplyBuffer, &received);
                // Silence counts as a failure here, even if the receive itself reported success.
                if (received == 0) result = LM_ANSWER_EXCHANGE_FAILED;
                reply.assign(buffer.data(), received);
            } else if (TcpSend(connection, reinterpret_cast<const BYTE*>(request.data()),
                               static_cast<DWORD>(std::strlen(request.c_str()))) != 1) {
                result = LM_ANSWER_EXCHANGE_FAILED;
            }
        } else if (result == LM_ANSWER_DONE && !open_document(port, opened)) {
            result = LM_ANSWER_EXCHANGE_FAILED;
        } else if (result == LM_ANSWER_DONE) {
            if (fetch) {
                // A single round without a pause; a client that expects more asks again with
                // another read.
                if (!read_reply(port, 1, reply)) result = LM_ANSWER_EXCHANGE_FAILED;
            } else {
                DrainBackChannel(false, port);
                port->status.publishReplies = 1;
                const DWORD length = static_cast<DWORD>(std::strlen(request.c_str()));
                if (!LmSendRequestBytes(port, reinterpret_cast<const BYTE*>(request.data()), length))
                    result = LM_ANSWER_EXCHANGE_FAILED;
            }
        }
    }
    // Without an open exchange "TBValue" is left as it was. Otherwise it is written, and is empty
    // after a plain send or a failure.
    if (result != LM_ANSWER_NO_EXCHANGE)
        write_reply(binding, reinterpret_cast<const BYTE*>(reply.data()), static_cast<DWORD>(reply.size()));
    close_document(port, opened);
    write_result(binding, result);
    if (result != LM_ANSWER_DONE) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL HandleUstatusEnd(const LmRequest& r)
{
    // The bindings are not brought up to date here, unlike in the other handlers.
    LmPrinterBinding* binding = r.printer != nullptr ? FindBindingByPrinterName(r.printer, r.port) : nullptr;
    if (binding != nullptr) {
        close_exchange_connection(r.port);
        write_result(binding, LM_ANSWER_DONE);
    }
    // The mark is cleared even when the printer is no longer found, or the port would keep
    // refusing requests as busy.
    r.port->channel.channelBusy = 0;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL HandleRefreshRequest(const LmRequest& r)
{
    LmPortContext* port = r.port;
    port->jobFlags &= ~LM_JOB_MANAGER_TERMINATED;
    // An early test without the lock; the channel is tested again before and after the lock is
    // taken.
    if ((port->jobFlags & LM_JOB_ACTIVE) != 0 || port->channel.channelBusy) return LmAnswer(r, LM_ANSWER_BUSY);
    if (LmIsStandardTcpPort(port)) UpdatePrinterExtStatus(port);
    LmPrinterBinding* binding = named_binding(r);
    if (binding == nullptr) return LmAnswer(r, LM_ANSWER_REFUSED);
    std::string names;
    if (!read_value(binding, "RefreshStatus", names)) return LmAnswer(r, LM_ANSWER_REFUSED);
    const DWORD classes = RefreshClassesOf(names.c_str(), binding, port);
    const bool poller = (port->jobFlags & LM_JOB_POLLER_RUNS) != 0;
    // Status or configuration is asked for and no bit of LM_REFRESH_OPTIONS is. Such a request is
    // refused while the poller runs.
    const bool status_only = (classes & (LM_REFRESH_DEVICE_STATUS | LM_REFRESH_DEVICE_CONFIG)) != 0 &&
                             (classes & LM_REFRESH_OPTIONS) == 0;
    if (classes == 0 || (status_only && poller) || LmChannelTaken(port)) return LmAnswer(r, LM_ANSWER_REFUSED);
    bool taken = false;
    if (!LmTakePortLock(port, taken)) return LmAnswer(r, LM_ANSWER_BUSY);
    // The wait for the lock may have let a job in, so the earlier test no longer counts.
    if (LmChannelTaken(port)) {
        LmReleasePortLock(port, taken);
        return LmAnswer(r, LM_ANSWER_REFUSED);
    }
    // Both ways out below must clear this mark before they release the lock.
    port->status.refreshInProgress = 1;
    PollDeviceStatus(port);
    if (LmIsStandardTcpPort(port)) {
        // Network printers tell their panel language by SNMP; the rest came with the poll.
        SnmpReadDisplayLanguage(port);
        port->status.refreshInProgress = 0;
        LmReleasePortLock(port, taken);
        return LmAnswer(r, LM_ANSWER_DONE);
    }
    LONG answer = LM_ANSWER_DONE;
    const DWORD panel = LM_REFRESH_PANEL | LM_REFRESH_SERVICE_TAG | LM_REFRESH_PANEL_LANGUAGE;
    if ((classes & panel) != 0) {
        answer = LmPrinterChecks(port, binding);
        bool opened = false;
        if (answer == LM_ANSWER_DONE && !open_document(port, opened)) answer = LM_ANSWER_REFUSED;
        if (answer == LM_ANSWER_DONE) {
            DrainBackChannel(false, port);
            // One request carries every asked class, in this order.
            std::string request = "\x1b%-12345X";
            if ((classes & LM_REFRESH_PANEL_LANGUAGE) != 0) request += "@PJL DINQUIRE LANG\r\n";
            if ((classes & LM_REFRESH_PANEL) != 0) request += "@PJL INFO STATUS\r\n";
            if ((classes & LM_REFRESH_SERVICE_TAG) != 0) request += "@PJL INFO SERVICETAG\r\n";
            request += "\x1b%-12345X";
            port->status.publishReplies = 1;
            DWORD accepted = 0;
            SendToDevice(port, reinterpret_cast<const BYTE*>(request.data()), static_cast<DWORD>(request.size()),
                         &accepted, FALSE);
            // A partly accepted request counts as busy. Its tail is dropped so that a later send
            // does not push out half a PJL command.
            if (accepted == request.size()) {
                for (int i = 0; i < kReplyReads; ++i) {
                    if (i > 0) Sleep(kReplyReadWaitMs);
                    // The outcome of these reads does not change the answer: a fully sent request
                    // is answered as done even if the printer stays silent.
                    ReadDeviceReplies(port, 1);
                }
            } else {
                LmDropPending(port);
                answer = LM_ANSWER_BUSY;
            }
        }
        close_document(port, opened);
    } else if ((classes & LM_REFRESH_DEVICE_CONFIG) != 0 && (LmPrinterStatusWord(port, 1) & 0x100) != 0) {
        // Reached only when no panel class was asked for, so the status word comes from the poll
        // above.
        answer = LM_ANSWER_PRINTER_UNAVAILABLE;
    }
    if (!poller) {
        if ((classes & LM_REFRESH_DEVICE_STATUS) != 0) port->status.publishReplies = 1;
        // Skipped while the poller runs.
        ResetAfterJob(port);
    }
    port->status.refreshInProgress = 0;
    LmReleasePortLock(port, taken);
    return LmAnswer(r, answer);
}
