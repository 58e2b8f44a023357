// Device id bytes, as the port below returns them, through the poll, the id check, the
// status-record decoder and the decoding into status values.
#include <cstdint>
#include <cstring>
#include <string>

#include "language_monitor/lm_entry.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_device_id.h"
#include "language_monitor/status/lm_status.h"
#include "platform/win32/clock.h"
#include "platform/win32/state_dir.h"

namespace {

// The input of the current run, set before each poll; get_data hands it out as the port's answer.
std::string device_answer;
// Only its address matters: it gives open_port a non-null handle, and none of these callbacks
// looks at it.
int port_token = 0;

BOOL open_port(HANDLE, LPWSTR, PHANDLE handle)
{
    *handle = &port_token;
    return TRUE;
}
BOOL start_doc(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) { return TRUE; }
BOOL end_doc(HANDLE) { return TRUE; }
BOOL close_port(HANDLE) { return TRUE; }
BOOL write_port(HANDLE, LPBYTE, DWORD count, LPDWORD written)
{
    *written = count;
    return TRUE;
}
// Succeeds with zero bytes, so fuzz bytes enter the monitor through get_data alone.
BOOL read_port(HANDLE, LPBYTE, DWORD, LPDWORD read)
{
    *read = 0;
    return TRUE;
}
// Ignores the value name, so every query gets the same bytes. A longer answer is cut to the
// buffer: 10 bytes into a size of 4 copies 4 and still returns TRUE. An empty input reports 0
// bytes and FALSE.
BOOL get_data(HANDLE, DWORD, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD size, LPDWORD returned)
{
    const std::size_t count = std::min<std::size_t>(size, device_answer.size());
    std::memcpy(out, device_answer.data(), count);
    *returned = static_cast<DWORD>(count);
    return count != 0;
}

LmPortContext* fuzz_port()
{
    // Built on the first call and kept for the whole process, so monitor state can carry over from
    // one input to the next. A failed open is kept as well.
    static LmPortContext* port = [] {
        win32::set_state_directory(win32::create_temporary_directory("fuzz_device_id"));
        win32::test_clock_start(1000, 0);
        win32::test_clock_set_auto_advance(true);
        LmModuleAttach();
        // Static because the opened port outlives this lambda and may still call through the
        // table.
        static MONITOR2 table{};
        table.cbSize = sizeof table;
        table.pfnOpenPort = open_port;
        table.pfnStartDocPort = start_doc;
        table.pfnEndDocPort = end_doc;
        table.pfnClosePort = close_port;
        table.pfnWritePort = write_port;
        table.pfnReadPort = read_port;
        table.pfnGetPrinterDataFromPort = get_data;
        std::u16string name = u"USB001";
        HANDLE handle = nullptr;
        LmOpenPortEx(nullptr, nullptr, name.data(), nullptr, &handle, &table);
        return static_cast<LmPortContext*>(handle);
    }();
    return port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    BYTE record[LM_STATUS_RECORD_SIZE];
    if (DecodeStatusRecord(text, size, record) == 1) {
        // The volatile store keeps the compiler from dropping the read of the decoded record.
        volatile DWORD code = LmRecordDword(record, 0);
        (void)code;
    }
    LmDeviceIdValid(text, size);
    LmPortContext* port = fuzz_port();
    if (port == nullptr) return 0;
    device_answer.assign(text, size);
    PollDeviceStatus(port);
    return 0;
}
