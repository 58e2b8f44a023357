// Port settings from the spooler's store.
#include "outside/port_monitors/port_config.h"

#include "platform/spooler/printer_store.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace port_monitors {

// Copies a port's stored settings into the PortConfig the monitors work with, and derives their
// read time-out from COMMTIMEOUTS. A null or unknown name sets the last error and leaves config
// untouched.
bool port_config(LPCWSTR name, PortConfig& config)
{
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::optional<spooler::PortRecord> port = spooler::store_find_port(name);
    if (!port) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return false;
    }
    config.name = port->name;
    config.host = win32::wide_to_utf8(port->address.empty() ? port->host_name : port->address);
    config.port_number = port->port_number;
    config.device_path = win32::wide_to_utf8(port->device_path);
    return true;
}

DWORD read_timeout_ms(const COMMTIMEOUTS& timeouts)
{
    // The default needs both fields to be zero: an interval of 10 with a constant of 0 gives 0,
    // not 100.
    if (timeouts.ReadTotalTimeoutConstant == 0 && timeouts.ReadIntervalTimeout == 0) return 100;
    return timeouts.ReadTotalTimeoutConstant;
}

}  // namespace port_monitors
