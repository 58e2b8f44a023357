// The local port monitor: a port that writes each document to the port's file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "outside/port_monitors/port_config.h"
#include "platform/win32/last_error.h"

namespace {

// Appends print data to the file named by the port's device_path, behind the function table that
// InitializePrintMonitor2 returns. Opening a port allocates a LocalPort, whose address is the
// HANDLE for the later calls; starting a document opens the file, writes need that descriptor, and
// ending the document closes it. Closing the port ends an open document and frees the object, so
// the handle is dead afterwards. The mutex guards the descriptor, where -1 means that no document
// is open.
struct LocalPort {
    port_monitors::PortConfig config;
    std::mutex lock;
    int fd = -1;
};

LocalPort* port_of(HANDLE handle)
{
    if (handle == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<LocalPort*>(handle);
}

BOOL LocalOpenPort(HANDLE, LPWSTR name, PHANDLE handle)
{
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The handle owns this object once it is stored; if the lookup fails it is freed here, and
    // port_config has already set the error.
    auto* port = new LocalPort;
    if (!port_monitors::port_config(name, port->config)) {
        delete port;
        return FALSE;
    }
    *handle = port;
    return TRUE;
}

BOOL LocalStartDocPort(HANDLE handle, LPWSTR, DWORD, DWORD, LPBYTE)
{
    LocalPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(port->lock);
    // A second start without an end keeps the open descriptor, which would otherwise be
    // overwritten and leak.
    if (port->fd >= 0) return TRUE;
    port->fd = ::open(port->config.device_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (port->fd < 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL LocalWritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written)
{
    LocalPort* port = port_of(handle);
    if (port == nullptr || written == nullptr) return FALSE;
    *written = 0;
    std::lock_guard<std::mutex> guard(port->lock);
    if (port->fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // write may take only part of the buffer, so the loop goes on behind the bytes already
    // counted: if 60 of 100 are taken, the next call offers 40 from offset 60.
    while (*written < size) {
        const ssize_t n = ::write(port->fd, buffer + *written, size - *written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        *written += static_cast<DWORD>(n);
    }
    return TRUE;
}

// A file has nothing to say back.
BOOL LocalReadPort(HANDLE handle, LPBYTE, DWORD, LPDWORD read)
{
    if (port_of(handle) == nullptr || read == nullptr) return FALSE;
    *read = 0;
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL LocalEndDocPort(HANDLE handle)
{
    LocalPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    std::lock_guard<std::mutex> guard(port->lock);
    if (port->fd >= 0) ::close(port->fd);
    port->fd = -1;
    return TRUE;
}

BOOL LocalClosePort(HANDLE handle)
{
    LocalPort* port = port_of(handle);
    if (port == nullptr) return FALSE;
    // Runs before the delete because it locks the mutex inside the object, and its guard must have
    // released it by then.
    LocalEndDocPort(handle);
    delete port;
    return TRUE;
}

void LocalShutdown(HANDLE) {}

MONITOR2 local_monitor_table()
{
    MONITOR2 table{};
    table.cbSize = sizeof(MONITOR2);
    table.pfnOpenPort = LocalOpenPort;
    table.pfnStartDocPort = LocalStartDocPort;
    table.pfnWritePort = LocalWritePort;
    table.pfnReadPort = LocalReadPort;
    table.pfnEndDocPort = LocalEndDocPort;
    table.pfnClosePort = LocalClosePort;
    table.pfnShutdown = LocalShutdown;
    return table;
}

}  // namespace

PORT_MONITOR_EXPORT LPMONITOR2 InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor)
{
    static MONITOR2 table = local_monitor_table();
    if (monitor == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *monitor = init;
    return &table;
}
