// Reading the device id through the port below, checking it and turning it into status.
#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_device_id.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "language_monitor/status/lm_status.h"
#include "platform/win32/clock.h"

namespace {

// Asks the printer for its device id, over SNMP on a standard TCP port and otherwise through the
// port below, and turns the outcome into port status. PollDeviceStatus picks the route. A valid id
// goes to answered, which checks the model and decodes the values; a failed read goes to
// no_answer, which shows the device as silent and may give up the job. The two share the count of
// unanswered polls and LM_JOB_DEVICE_ERROR. A result of 1 means a supported device, or a port that
// cannot be asked.
constexpr DWORD kJobStatusBlinkMs = 100;

struct DeviceIdBuffer {
    BYTE* bytes = nullptr;
    DWORD returned = 0;
    ~DeviceIdBuffer() { LmFree(bytes); }
};

// The id text after its 2-byte big-endian length, cut at the count given there.
const char* id_text(const DeviceIdBuffer& buffer, std::size_t* length)
{
    if (buffer.returned < 2) return nullptr;
    // The count includes its own two bytes: 0x01 0x2C gives 300, so the text is at most 298 bytes.
    std::size_t total = (std::size_t{buffer.bytes[0]} << 8) | buffer.bytes[1];
    // A count below 2 would make total - 2 wrap round, and one above the bytes read would reach
    // past the answer, so the read size replaces both.
    if (total < 2 || total > buffer.returned) total = buffer.returned;
    if (total > LM_DEVICE_ID_READ) total = LM_DEVICE_ID_READ;
    const char* text = reinterpret_cast<const char*>(buffer.bytes + 2);
    std::size_t n = total - 2;
    // A NUL inside the counted text ends the id early, because LmDeviceIdValid takes a length
    // without it.
    const void* nul = std::memchr(text, '\0', n);
    if (nul != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    *length = n;
    return text;
}

bool read_device_id(LmPortContext* port, DeviceIdBuffer& buffer)
{
    if (port->portMonitor.pfnGetPrinterDataFromPort == nullptr) return false;
    DWORD tries = 1;
    // In a job or after a device reset the read gets three tries a second apart; otherwise it gets
    // one. The reset flag is used up by this poll.
    if (port->channel.deviceResetPending || (port->jobFlags & LM_JOB_ACTIVE) != 0) tries = LM_DEVICE_ID_TRIES_IN_JOB;
    port->channel.deviceResetPending = 0;
    for (DWORD attempt = 0; attempt < tries; ++attempt) {
        std::memset(buffer.bytes, 0, LM_DEVICE_ID_BUFFER);
        buffer.returned = 0;
        if (LmIsPaced(port) && port->channel.deviceCanTakeData) return false;
        // The lock covers one query and not the sleep between tries, so other threads can use the
        // channel meanwhile.
        EnterCriticalSection(port->channel.channelLock);
        const BOOL answered = port->portMonitor.pfnGetPrinterDataFromPort(
            port->hPort, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, reinterpret_cast<LPWSTR>(buffer.bytes),
            LM_DEVICE_ID_READ, &buffer.returned);
        LeaveCriticalSection(port->channel.channelLock);
        if (answered && buffer.returned != 0) return true;
        if (attempt + 1 < tries) Sleep(LM_DEVICE_ID_RETRY_MS);
    }
    buffer.returned = 0;
    return false;
}

// A job is given up only once the device has stayed silent over several polls and a
// sustained time; one bad read keeps the job and the bytes waiting for the device.
bool device_gone_for_good(LmPortContext* port)
{
    const DWORD now = GetTickCount();
    // The first silent poll stamps the time. With polls every 10 s the third has the count but
    // only 20000 ms; the fourth reaches 30000 ms and gives up. The unsigned difference stays right
    // when the tick count wraps.
    if (port->status.unansweredPolls++ == 0) port->status.unansweredSinceTick = now;
    return port->status.unansweredPolls >= LM_UNREACHABLE_POLLS &&
           now - port->status.unansweredSinceTick >= LM_UNREACHABLE_MS;
}

void give_up_job(LmPortContext* port)
{
    DropPendingOutput(port);
    // The output is already dropped, but the records stay while a paced device in a job cannot
    // take data, or while the header is pending.
    const bool holdForDevice =
        LmIsPaced(port) && (port->jobFlags & LM_JOB_ACTIVE) != 0 && !port->channel.deviceCanTakeData;
    if (holdForDevice || (port->jobFlags & LM_JOB_HEADER_PENDING) != 0) return;
    if (port->records.jobRecordsHead != nullptr) {
        UpdateJobStatusBits(port, 0x4, 0);
        Sleep(kJobStatusBlinkMs);
        const DWORD sent = LM_JOB_ACTIVE | LM_JOB_HEADER_SENT;
        // The 0x4 bit shows for 100 ms and goes again, unless the job is active with its header
        // sent; then FinishJobRecords sets it once more.
        if ((port->jobFlags & sent) != sent) UpdateJobStatusBits(port, 0, 0x4);
    }
    FinishJobRecords(port, true);
}

void show_unanswered(LmPortContext* port, DWORD word1, DWORD word2)
{
    // The words are written first because both reset functions read them to decide whether the
    // device answers.
    LmSetPrinterStatus(port, 0, word1, word2);
    LmPublishStatus(port);
    ResetErrorValues(port, true);
    ResetDeviceValues(port, true);
    PushPortStatusAll(port);
}

int no_answer(LmPortContext* port, DWORD word1, bool localPort)
{
    // Read before the flag is raised below: a local port shows the failure once, a network port at
    // each poll.
    const bool firstFailure = (port->jobFlags & LM_JOB_DEVICE_ERROR) == 0;
    if (firstFailure || !localPort) show_unanswered(port, word1, localPort ? (LmPrinterStatusWord(port, 2) & 0x8) : 0);
    if (device_gone_for_good(port)) {
        if (localPort)
            give_up_job(port);
        else
            DropPendingOutput(port);
    }
    port->jobFlags |= LM_JOB_DEVICE_ERROR;
    if ((port->jobFlags & LM_JOB_ACTIVE) == 0) port->myPortMode = 0;
    // Dropping LM_JOB_DEVICE_READY makes the next supported answer mark the values for publishing
    // again.
    port->jobFlags &= ~(LM_JOB_PARSER_IN_JOB | LM_JOB_PARSER_JOB_PENDING | LM_JOB_DEVICE_READY);
    return 0;
}

int answered(LmPortContext* port, const char* id, std::size_t length, bool localPort)
{
    port->status.unansweredPolls = 0;
    if ((port->jobFlags & LM_JOB_DEVICE_ERROR) != 0) {
        if (localPort) port->jobFlags |= LM_JOB_STATUS_CAME_BACK;
        port->jobFlags &= ~LM_JOB_DEVICE_ERROR;
    }
    if (CheckDeviceModel(port, id, length)) {
        if ((port->jobFlags & LM_JOB_DEVICE_READY) == 0) {
            port->jobFlags |= LM_JOB_DEVICE_READY | LM_JOB_STATUS_CAME_BACK;
            if (port->status.statusVariables != nullptr) MarkAllForRepublish(port->status.statusVariables);
        }
        DecodeDeviceId(id, length, port);
        return 1;
    }
    const DWORD word2 = LmPrinterStatusWord(port, 2) & 0x8;
    // An unsupported device should show 0, 0x200 and the kept 0x8 job bit. Comparing first avoids
    // publishing the same state at each poll.
    if (LmPrinterStatusWord(port, 0) != 0 || LmPrinterStatusWord(port, 1) != 0x200 || LmPrinterStatusWord(port, 2) != word2)
        show_unanswered(port, 0x200, word2);
    if (localPort) DecodeIdentity(id, length, port);
    port->jobFlags &= ~LM_JOB_DEVICE_READY;
    return 0;
}

}  // namespace

int LmDecodePolledId(LmPortContext* port, const char* id, std::size_t length, bool localPort)
{
    // An id that fails the check changes no status here and leaves the silent count as it is.
    if (!LmDeviceIdValid(id, length)) return 0;
    return answered(port, id, length, localPort);
}

int PollNetworkDeviceStatus(LmPortContext* port)
{
    char id[PMC_TEXT_BUFFER_SIZE] = {};
    EnterCriticalSection(port->channel.channelLock);
    SnmpPluginClient* client = LmPortSnmpClient(port);
    const bool read = client != nullptr && SnmpGetValue(client, id, sizeof id, nullptr, LM_DEVICE_ID_OID) == 1;
    LeaveCriticalSection(port->channel.channelLock);
    const std::size_t length = std::strlen(id);
    if (read && length != 0) {
        port->jobFlags &= ~LM_JOB_DEVICE_ERROR;
        return LmDecodePolledId(port, id, length, false);
    }
    return no_answer(port, 0x10000, false);
}

int PollDeviceStatus(LmPortContext* port)
{
    if (!LmIsBidirectional(port)) return 1;
    if (LmIsStandardTcpPort(port)) return PollNetworkDeviceStatus(port);
    DeviceIdBuffer buffer;
    buffer.bytes = static_cast<BYTE*>(LmAlloc(LM_DEVICE_ID_BUFFER));
    if (buffer.bytes == nullptr) return 0;
    bool openedHere = false;
    if (!OpenStatusDocumentUnlessOpen(port, &openedHere)) return no_answer(port, 0x100, true);
    int result = 0;
    if (read_device_id(port, buffer)) {
        std::size_t length = 0;
        const char* id = id_text(buffer, &length);
        result = id != nullptr ? LmDecodePolledId(port, id, length, true) : 0;
    } else {
        result = no_answer(port, 0x100, true);
    }
    // A document that was open before this poll stays open for its opener.
    if (openedHere) {
        ClosePortDocument(port);
        port->jobFlags &= ~LM_JOB_DOCUMENT_OPEN;
    }
    return result;
}
