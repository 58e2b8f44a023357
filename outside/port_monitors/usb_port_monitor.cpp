// The USB port monitor: documents, writes, reads and the IEEE 1284 device id over the
// USB-style link to the device.
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "outside/port_monitors/port_config.h"
#include "outside/port_monitors/socket_io.h"
#include "outside/printer_sim/usb_link.h"
#include "platform/win32/last_error.h"

namespace {

// Turns port calls into request and reply frames on a socket link to the device. Writes, reads,
// device id queries and settings all go through exchange, which connects when needed and replaces
// a broken link once. The link therefore belongs to the port and not to a document: it may come up
// before pfnStartDocPort, outlives pfnEndDocPort and is closed with the port. The mutex is held
// across a whole exchange, so that frames of different callers do not mix.
constexpr DWORD IOCTL_PAR_QUERY_DEVICE_ID = 0x16000C;
constexpr DWORD IOCTL_PAR_SET_INFORMATION = 0x160008;

struct UsbPort {
    port_monitors::PortConfig config;
    std::mutex lock;
    int fd = -1;
    bool document_open = false;
    COMMTIMEOUTS timeouts{};
};

UsbPort* port_of(HANDLE handle)
{
    if (handle == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<UsbPort*>(handle);
}

// Does nothing when the link is up, so it can be called before each use. It sets no last error of
// its own on failure; UsbStartDocPort and exchange do that.
bool connect_device(UsbPort* port)
{
    if (port->fd >= 0) return true;
    std::string host;
    std::uint16_t number = 0;
    if (!port_monitors::split_endpoint(port->config.device_path, host, number)) return false;
    port->fd = port_monitors::connect_stream(host, number);
    return port->fd >= 0;
}

void disconnect(UsbPort* port)
{
    if (port->fd >= 0) ::close(port->fd);
    // The -1 makes the next connect_device build a new link, and keeps a second disconnect from
    // closing the number again.
    port->fd = -1;
}

// One request and its reply; a broken link is tried once more on a new connection
// (a device that was unplugged and plugged in again).
bool exchange(UsbPort* port, char kind, const std::string& payload, char& reply_kind, std::string& reply)
{
    // A link that broke since the last call is noticed only when it is used. The first failure
    // drops it, and the second pass sends the whole request again on a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A failed connection ends the loop at once; the second attempt is only for links that
        // broke in use.
        if (!connect_device(port)) break;
        if (usb_link::send_frame(port->fd, kind, payload) && usb_link::receive_frame(port->fd, reply_kind, reply))
            return true;
        disconnect(port);
    }
    SetLastError(ERROR_GEN_FAILURE);
    return false;
}

BOOL UsbOpenPort(HANDLE, LPWSTR name, PHANDLE handle)
{
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = new UsbPort;
    if (!port_monitors::port_config(name, port->config)) {
        delete port;
        return FALSE;
    }
    *handle = port;
    return TRUE;
}

BOOL UsbStartDocPort(HANDLE handle, LPWSTR, DWORD, DWORD, LPBYTE)
{
    UsbPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(port->lock);
    // Connecting now makes an absent device fail at the start of the document and not at its first
    // write.
    if (!connect_device(port)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    port->document_open = true;
    return TRUE;
}

BOOL UsbWritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written)
{
    UsbPort* port = port_of(handle);
    if (port == nullptr || written == nullptr) return FALSE;
    *written = 0;
    std::lock_guard<std::mutex> guard(port->lock);
    char kind = 0;
    std::string reply;
    // Building the string from pointer and size keeps zero bytes in the data.
    if (!exchange(port, usb_link::kWrite, std::string(reinterpret_cast<const char*>(buffer), size), kind, reply))
        return FALSE;
    *written = usb_link::read_u32_le(reply, 0);
    // The reply holds two little-endian 32-bit numbers: the bytes taken at offset 0 and an error
    // code at offset 4. Bytes 0A 00 00 00 00 00 00 00 mean 10 taken and no error, a success even
    // if 100 were offered. The count is stored before the error is tested, so a failed write
    // reports it too.
    const DWORD error = usb_link::read_u32_le(reply, 4);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL UsbReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read)
{
    UsbPort* port = port_of(handle);
    if (port == nullptr || read == nullptr) return FALSE;
    *read = 0;
    std::lock_guard<std::mutex> guard(port->lock);
    char kind = 0;
    std::string reply;
    if (!exchange(port, usb_link::kRead, usb_link::u32_le(size), kind, reply)) return FALSE;
    // Never copies more than the caller has room for: a reply of 12 bytes into a buffer of 8
    // copies 8. An empty reply is a successful read of 0 bytes.
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(reply.size(), size));
    std::memcpy(buffer, reply.data(), count);
    *read = count;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL UsbEndDocPort(HANDLE handle)
{
    UsbPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(port->lock);
    port->document_open = false;
    return TRUE;
}

BOOL UsbClosePort(HANDLE handle)
{
    UsbPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    disconnect(port);
    delete port;
    return TRUE;
}

BOOL UsbGetPrinterDataFromPort(HANDLE handle, DWORD control, LPWSTR, LPWSTR input, DWORD input_size, LPWSTR output,
                               DWORD output_size, LPDWORD returned)
{
    UsbPort* port = port_of(handle);
    if (port == nullptr || returned == nullptr) return FALSE;
    *returned = 0;
    std::lock_guard<std::mutex> guard(port->lock);
    char kind = 0;
    std::string reply;
    if (control == IOCTL_PAR_QUERY_DEVICE_ID) {
        // Tested before the exchange, so a call that could not deliver the id does not trouble the
        // device.
        if (output == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (!exchange(port, usb_link::kDeviceId, std::string(), kind, reply)) return FALSE;
        // An empty reply means the device gave no id, which is reported as a failure and not as an
        // id of length 0.
        if (reply.empty()) {
            SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        // output_size counts bytes although the pointer type is LPWSTR. An id that does not fit is
        // not cut short: nothing is copied and *returned stays 0.
        if (reply.size() > output_size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(output, reply.data(), reply.size());
        *returned = static_cast<DWORD>(reply.size());
        return TRUE;
    }
    if (control == IOCTL_PAR_SET_INFORMATION) {
        // A null input sends an empty payload, whatever input_size says.
        const std::string bytes = input != nullptr ? std::string(reinterpret_cast<const char*>(input), input_size) : "";
        // Any reply counts as success here; its content is not examined.
        if (!exchange(port, usb_link::kSetInformation, bytes, kind, reply)) return FALSE;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL UsbSetPortTimeOuts(HANDLE handle, LPCOMMTIMEOUTS timeouts, DWORD)
{
    UsbPort* port = port_of(handle);
    if (port == nullptr || timeouts == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(port->lock);
    port->timeouts = *timeouts;
    return TRUE;
}

void UsbShutdown(HANDLE) {}

MONITOR2 usb_monitor_table()
{
    // Members not assigned below stay null.
    MONITOR2 table{};
    table.cbSize = sizeof(MONITOR2);
    table.pfnOpenPort = UsbOpenPort;
    table.pfnStartDocPort = UsbStartDocPort;
    table.pfnWritePort = UsbWritePort;
    table.pfnReadPort = UsbReadPort;
    table.pfnEndDocPort = UsbEndDocPort;
    table.pfnClosePort = UsbClosePort;
    table.pfnGetPrinterDataFromPort = UsbGetPrinterDataFromPort;
    table.pfnSetPortTimeOuts = UsbSetPortTimeOuts;
    table.pfnShutdown = UsbShutdown;
    return table;
}

}  // namespace

PORT_MONITOR_EXPORT LPMONITOR2 InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor)
{
    // Built on the first call and shared by later ones; it must outlive them, as callers keep its
    // address.
    static MONITOR2 table = usb_monitor_table();
    if (monitor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *monitor = init;
    return &table;
}
