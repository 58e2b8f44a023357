// The Standard TCP/IP port monitor ("TCPMON.DLL"): raw TCP to the port's address, one
// connection per document.
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "outside/port_monitors/port_config.h"
#include "outside/port_monitors/socket_io.h"
#include "platform/win32/last_error.h"

namespace {

// Carries each document to the printer over its own TCP connection, behind the table that
// InitializePrintMonitor2 returns. TcpOpenPort only looks the port up and allocates a TcpPort,
// whose address serves as the HANDLE; TcpStartDocPort connects, reads and writes use that
// connection, and TcpEndDocPort closes it. Outside a document fd is -1, and transfers fail with
// ERROR_NOT_READY. One mutex guards the descriptor and the time-outs, and it is held for the whole
// of a transfer.
struct TcpPort {
    port_monitors::PortConfig config;
    std::mutex lock;
    int fd = -1;
    COMMTIMEOUTS timeouts{};
};

// A null handle comes back as null with the last error set, so callers need only return FALSE.
TcpPort* port_of(HANDLE handle)
{
    if (handle == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<TcpPort*>(handle);
}

BOOL TcpOpenPort(HANDLE, LPWSTR name, PHANDLE handle)
{
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* port = new TcpPort;
    if (!port_monitors::port_config(name, port->config)) {
        delete port;
        return FALSE;
    }
    *handle = port;
    return TRUE;
}

BOOL TcpStartDocPort(HANDLE handle, LPWSTR, DWORD, DWORD, LPBYTE)
{
    TcpPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(port->lock);
    // Starting again during a document keeps the present connection.
    if (port->fd >= 0) return TRUE;
    port->fd = port_monitors::connect_stream(port->config.host, static_cast<std::uint16_t>(port->config.port_number));
    if (port->fd < 0) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    return TRUE;
}

BOOL TcpWritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written)
{
    TcpPort* port = port_of(handle);
    if (port == nullptr || written == nullptr) return FALSE;
    *written = 0;
    std::lock_guard<std::mutex> guard(port->lock);
    if (port->fd < 0) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    // The time-outs start as zeros, so a write waits without limit until TcpSetPortTimeOuts gives
    // it one. *written is filled in on failure too, and tells the caller how much was sent before
    // the time-out or the break.
    const port_monitors::IoResult result =
        port_monitors::send_with_timeout(port->fd, buffer, size, port->timeouts.WriteTotalTimeoutConstant, *written);
    if (result == port_monitors::IoResult::broken) {
        SetLastError(WSAECONNRESET);
        return FALSE;
    }
    if (result == port_monitors::IoResult::timed_out) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL TcpReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read)
{
    TcpPort* port = port_of(handle);
    if (port == nullptr || read == nullptr) return FALSE;
    *read = 0;
    std::lock_guard<std::mutex> guard(port->lock);
    if (port->fd < 0) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    // Waits for the first data only and returns what is there, without trying to fill the buffer.
    // With time-outs never set it waits 100 ms; a constant of 2000 makes it 2 seconds.
    const port_monitors::IoResult result = port_monitors::receive_with_timeout(
        port->fd, buffer, size, port_monitors::read_timeout_ms(port->timeouts), *read);
    if (result == port_monitors::IoResult::broken) {
        SetLastError(WSAECONNRESET);
        return FALSE;
    }
    // A time-out is a read of nothing.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL TcpEndDocPort(HANDLE handle)
{
    TcpPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(port->lock);
    // Shutting down the sending side marks the end of the data for the printer before the
    // descriptor is given up.
    if (port->fd >= 0) {
        ::shutdown(port->fd, SHUT_WR);
        ::close(port->fd);
        port->fd = -1;
    }
    return TRUE;
}

BOOL TcpClosePort(HANDLE handle)
{
    TcpPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    // Must come before the delete, since it locks the mutex inside the object.
    TcpEndDocPort(handle);
    delete port;
    return TRUE;
}

BOOL TcpSetPortTimeOuts(HANDLE handle, LPCOMMTIMEOUTS timeouts, DWORD)
{
    TcpPort* port = port_of(handle);
    if (port == nullptr || timeouts == nullptr) return FALSE;
    // Transfers hold this lock throughout, so new time-outs wait for a running one and apply from
    // the next.
    std::lock_guard<std::mutex> guard(port->lock);
    port->timeouts = *timeouts;
    return TRUE;
}

void TcpShutdown(HANDLE) {}

MONITOR2 tcp_monitor_table()
{
    // Members not assigned below stay null, so this monitor offers no pfnGetPrinterDataFromPort.
    MONITOR2 table{};
    table.cbSize = sizeof(MONITOR2);
    table.pfnOpenPort = TcpOpenPort;
    table.pfnStartDocPort = TcpStartDocPort;
    table.pfnWritePort = TcpWritePort;
    table.pfnReadPort = TcpReadPort;
    table.pfnEndDocPort = TcpEndDocPort;
    table.pfnClosePort = TcpClosePort;
    table.pfnSetPortTimeOuts = TcpSetPortTimeOuts;
    table.pfnShutdown = TcpShutdown;
    return table;
}

}  // namespace

PORT_MONITOR_EXPORT LPMONITOR2 InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor)
{
    // Static because the caller receives its address and uses it after this call returns.
    static MONITOR2 table = tcp_monitor_table();
    if (monitor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *monitor = init;
    return &table;
}
