// The ports a spooler host holds open: a printer's port opened through the language monitor
// (unless the host runs without one) over the port monitor of the port, on first need, and
// held until the host lets them all go. Each monitor module is loaded once.
#pragma once

#include <string>

#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"

namespace spooler {

struct HostPorts;

HostPorts* host_ports_new(bool with_language_monitor);
// Closes every port and unloads the monitors.
void host_ports_free(HostPorts* ports);

// The printer's port, opened when no port of its name is open yet; null with the last error
// set (and `why` a short reason) when the printer, its port or a monitor is missing or the
// port cannot be opened. The stack stays valid until host_ports_free.
PortStack* host_ports_open(HostPorts* ports, const std::u16string& printer_name, const char** why = nullptr);

}  // namespace spooler
