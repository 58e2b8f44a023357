// Requests for the monitor of a printer's port (GetPrinterDataFromPort): answered in this
// process when it holds the port open, else by the spooler host that serves the state
// directory. What the monitor answers reaches the caller unchanged.
#pragma once

#include <string>

#include "platform/spooler/monitor.h"
#include "platform/win32/last_error.h"

namespace spooler {

// One GetPrinterDataFromPort call: the caller's arguments, and the monitor's answer.
struct PortDataCall {
    DWORD control_id = 0;
    LPCWSTR value_name = nullptr;  // may be null for control requests
    const BYTE* in = nullptr;
    DWORD in_size = 0;
    BYTE* out = nullptr;  // the monitor writes into the caller's buffer as it is
    DWORD out_size = 0;
    DWORD* returned = nullptr;  // holds the caller's value before the call, the monitor's after
    BOOL result = FALSE;
    DWORD last_error = ERROR_SUCCESS;
};

enum class PortRoute { answered, not_served, host_failed };

// The port opened through `calls` and `port` is held open by this process until
// served_port_remove (port_stack_open and port_stack_close call them).
void served_port_add(const std::u16string& port_name, LPMONITOR2 calls, HANDLE port);
// Waits for the calls in progress on the port to end.
void served_port_remove(HANDLE port);
// The monitor of the port open in this process answers; false when none is open here (or
// its monitor takes no such requests).
bool served_port_call(const std::u16string& port_name, PortDataCall& call);

// The monitor of the printer's port, in this process or through the spooler host.
// host_failed: a host serves but the exchange broke (the call's last error says why).
PortRoute port_request(const std::u16string& printer_name, PortDataCall& call);

}  // namespace spooler
