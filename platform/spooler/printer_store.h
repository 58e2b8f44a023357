// The spooler's machine state: printers and ports, kept in memory and saved under the
// platform state directory (jobs: job_store.h). Every function copies records in or out
// under one lock, after reading the file again when another process has changed it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/spooler/job_store.h"
#include "platform/win32/types.h"

namespace spooler {

struct PrinterRecord {
    std::u16string name;
    std::u16string port;
    std::u16string driver;
    std::u16string share;
    std::u16string comment;
    std::u16string location;
    std::u16string print_processor = u"WinPrint";
    std::u16string datatype = u"RAW";
    std::u16string parameters;
    std::vector<BYTE> devmode;  // the printer's default DEVMODE, empty when none
    DWORD attributes = 0;
    DWORD priority = 1;
    DWORD default_priority = 0;
    DWORD start_time = 0;
    DWORD until_time = 0;
    DWORD status = 0;
};

struct PortRecord {
    std::u16string name;
    std::u16string monitor;  // the port monitor's name, "TCPMON.DLL" for Standard TCP/IP ports
    std::u16string description;
    DWORD type = 0;
    std::u16string address;    // IP address or, empty, see host_name
    std::u16string host_name;
    DWORD port_number = 9100;
    std::u16string device_path;  // file of a local port, or the device endpoint of a USB port
    // The status the language monitor last pushed (SetPortW level 3).
    DWORD status = 0;
    std::u16string status_text;
    DWORD severity = 0;
};

// Drops every record and loads what the state directory holds (done by itself when the
// process switches to another state directory).
void store_reload();

std::optional<PrinterRecord> store_find_printer(const std::u16string& name);  // name compared ignoring case
std::vector<PrinterRecord> store_printers();
// The changes below are saved at once; each is false, with the records as they were and the
// last error saying why (ERROR_DISK_FULL, ERROR_ACCESS_DENIED), when the state file could not
// be written.
bool store_put_printer(const PrinterRecord& printer);  // adds or replaces by name
// False with ERROR_INVALID_PRINTER_NAME for a printer the store does not hold.
bool store_delete_printer(const std::u16string& name);

std::optional<PortRecord> store_find_port(const std::u16string& name);
std::vector<PortRecord> store_ports();
bool store_put_port(const PortRecord& port);

}  // namespace spooler
