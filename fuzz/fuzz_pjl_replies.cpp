// Printer reply bytes through the port's read loop and the PJL reply parser.
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "language_monitor/lm_entry.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_status.h"
#include "platform/win32/clock.h"
#include "platform/win32/state_dir.h"

namespace {

std::deque<std::string> pieces;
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
BOOL read_port(HANDLE, LPBYTE buffer, DWORD size, LPDWORD read)
{
    *read = 0;
    if (pieces.empty()) return TRUE;
    const std::size_t count = std::min<std::size_t>(size, pieces.front().size());
    std::memcpy(buffer, pieces.front().data(), count);
    pieces.pop_front();
    *read = static_cast<DWORD>(count);
    return TRUE;
}

LmPortContext* fuzz_port()
{
    static LmPortContext* port = [] {
        win32::set_state_directory(win32::create_temporary_directory("fuzz_pjl"));
        win32::test_clock_start(1000, 0);
        win32::test_clock_set_auto_advance(true);
        LmModuleAttach();
        static MONITOR2 table{};
        table.cbSize = sizeof table;
        table.pfnOpenPort = open_port;
        table.pfnStartDocPort = start_doc;
        table.pfnEndDocPort = end_doc;
        table.pfnClosePort = close_port;
        table.pfnWritePort = write_port;
        table.pfnReadPort = read_port;
        std::u16string name = u"USB001";
        HANDLE handle = nullptr;
        LmOpenPortEx(nullptr, nullptr, name.data(), nullptr, &handle, &table);
        auto* opened = static_cast<LmPortContext*>(handle);
        opened->status.modelMask = LM_SUPPORTED_MODEL;
        return opened;
    }();
    return port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LmPortContext* port = fuzz_port();
    // The first byte chooses how the stream is cut into reads.
    const std::size_t piece = size > 0 ? 1 + data[0] % 64 * 16 : 1;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = size > 0 ? 1 : 0; at < text.size(); at += piece) pieces.push_back(text.substr(at, piece));
    ReadDeviceReplies(port, static_cast<int>(size % 2));
    pieces.clear();
    ReadDeviceReplies(port, 0);
    return 0;
}
