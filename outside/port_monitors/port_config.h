// What a port monitor needs to know of one port, from the spooler's port store.
#pragma once

#include <string>

#include "platform/spooler/monitor.h"

namespace port_monitors {

struct PortConfig {
    std::u16string name;
    std::string host;         // Standard TCP/IP: address, or host name when that is empty
    unsigned port_number = 0;
    std::string device_path;  // local port: file; USB port: "host:port" of the device link
};

// False with ERROR_UNKNOWN_PORT when the spooler has no such port.
bool port_config(LPCWSTR name, PortConfig& config);

// Read time-out in milliseconds that COMMTIMEOUTS give (constant part; 100 by default).
DWORD read_timeout_ms(const COMMTIMEOUTS& timeouts);

}  // namespace port_monitors

#define PORT_MONITOR_EXPORT extern "C" __attribute__((visibility("default")))
