// The fake port monitor's MONITOR2 table over the scripted device.
#include "language_monitor/tests/fake_port_monitor.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

// Plays the port monitor beneath the language monitor: a table of callbacks that answer from one
// scripted device and log what they were asked. A test sets the script through fake_device(), runs
// the monitor, then compares the bytes taken and the logged calls. Port handles are ignored, so
// ports opened in one test share the same queues and log. The callbacks lock the device, but
// fake_device() hands it out unlocked, so a test changes it while no poller is calling in.
FakeDevice* device = new FakeDevice;
// Only its address is used, as the non-null handle that a successful open returns.
int port_token = 0;
// The ports of one test, and their pollers, share the device: one call at a time.
std::mutex device_lock;

BOOL fake_open(HANDLE, LPWSTR, PHANDLE handle)
{
    std::lock_guard<std::mutex> hold(device_lock);
    device->calls.push_back("open");
    if (!device->open_result) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    *handle = &port_token;
    return TRUE;
}

BOOL fake_start(HANDLE, LPWSTR, DWORD, DWORD level, LPBYTE info)
{
    std::lock_guard<std::mutex> hold(device_lock);
    std::string name;
    // DOC_INFO_2W begins with the same members as DOC_INFO_1W, so one cast serves both levels.
    // Without a name the log entry is just "start:".
    if (info != nullptr && level >= 1) {
        LPWSTR doc = reinterpret_cast<DOC_INFO_1W*>(info)->pDocName;
        if (doc != nullptr) name = win32::wide_to_utf8(doc);
    }
    device->calls.push_back("start:" + name);
    if (!device->start_doc_result) SetLastError(ERROR_NOT_READY);
    return device->start_doc_result;
}

BOOL fake_write(HANDLE, LPBYTE bytes, DWORD count, LPDWORD written)
{
    std::lock_guard<std::mutex> hold(device_lock);
    device->calls.push_back("write");
    long take = device->take_default;
    if (!device->takes.empty()) {
        take = device->takes.front();
        device->takes.pop_front();
    }
    // A negative take accepts the whole buffer. With takes {10} and a 600-byte write, 10 bytes go
    // in and the next write falls back to take_default.
    const DWORD taken = take < 0 ? count : std::min<DWORD>(count, static_cast<DWORD>(take));
    device->written.append(reinterpret_cast<const char*>(bytes), taken);
    *written = taken;
    // Set on success too, and the bytes above are kept even when the result is FALSE.
    SetLastError(device->write_error);
    return device->write_result;
}

BOOL fake_read(HANDLE, LPBYTE buffer, DWORD size, LPDWORD read)
{
    std::lock_guard<std::mutex> hold(device_lock);
    device->calls.push_back("read");
    *read = 0;
    if (device->reads.empty()) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    // One entry serves one read: bytes beyond the caller's size go away with the entry.
    FakeRead next = device->reads.front();
    device->reads.pop_front();
    const DWORD count = std::min<DWORD>(size, static_cast<DWORD>(next.bytes.size()));
    std::memcpy(buffer, next.bytes.data(), count);
    *read = count;
    SetLastError(next.error);
    return next.result;
}

BOOL fake_end(HANDLE)
{
    std::lock_guard<std::mutex> hold(device_lock);
    device->calls.push_back("end");
    return TRUE;
}

BOOL fake_close(HANDLE)
{
    std::lock_guard<std::mutex> hold(device_lock);
    device->calls.push_back("close");
    return TRUE;
}

BOOL fake_get_data(HANDLE, DWORD control, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD out_size, LPDWORD returned)
{
    std::lock_guard<std::mutex> hold(device_lock);
    device->calls.push_back("getdata:" + std::to_string(control));
    if (device->device_id.empty() || out == nullptr || out_size < device->device_id.size() + 2) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    auto* bytes = reinterpret_cast<BYTE*>(out);
    // The length prefix is big-endian and counts its own two bytes: the default 31-character id
    // gives 33, sent as 0x00 0x21. No terminator follows.
    const std::size_t total = device->device_id.size() + 2;
    bytes[0] = static_cast<BYTE>(total >> 8);
    bytes[1] = static_cast<BYTE>(total);
    std::memcpy(bytes + 2, device->device_id.data(), device->device_id.size());
    *returned = static_cast<DWORD>(total);
    return TRUE;
}

BOOL fake_timeouts(HANDLE, LPCOMMTIMEOUTS timeouts, DWORD)
{
    std::lock_guard<std::mutex> hold(device_lock);
    device->calls.push_back("timeouts");
    device->timeouts.push_back(*timeouts);
    return TRUE;
}

}  // namespace

int FakeDevice::count(const std::string& call) const
{
    std::lock_guard<std::mutex> hold(device_lock);
    // Matches whole entries, so "start" does not find "start:report".
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

FakeDevice& fake_device() { return *device; }

void fake_reset()
{
    std::lock_guard<std::mutex> hold(device_lock);
    *device = FakeDevice{};
}

MONITOR2* fake_port_monitor()
{
    // Zeroed before it is filled, so entry points not set here stay null.
    static MONITOR2 table = [] {
        MONITOR2 t{};
        t.cbSize = sizeof(MONITOR2);
        t.pfnOpenPort = fake_open;
        t.pfnStartDocPort = fake_start;
        t.pfnWritePort = fake_write;
        t.pfnReadPort = fake_read;
        t.pfnEndDocPort = fake_end;
        t.pfnClosePort = fake_close;
        t.pfnGetPrinterDataFromPort = fake_get_data;
        t.pfnSetPortTimeOuts = fake_timeouts;
        return t;
    }();
    return &table;
}
