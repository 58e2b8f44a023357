// The spooler ports that reach one simulated printer (standard TCP/IP, USB-style and a file
// port), and the queues of our model the installer would leave.
#pragma once

#include <string>

#include "outside/printer_sim/printer_sim.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace printer_sim {

// Stores "IP_127.0.0.1" (raw TCP), "USB001" (the USB-style link) and "FILE:" (writing to
// file_path) in the spooler's port store, for a printer listening on those loopback ports
// (one in this process, or the printer_sim program).
inline void store_ports(unsigned tcp_port_number, unsigned usb_port_number, const std::string& file_path)
{
    spooler::PortRecord tcp;
    tcp.name = u"IP_127.0.0.1";
    tcp.monitor = u"TCPMON.DLL";
    tcp.description = u"Standard TCP/IP Port";
    tcp.address = u"127.0.0.1";
    tcp.port_number = tcp_port_number;
    spooler::store_put_port(tcp);
    spooler::PortRecord usb;
    usb.name = u"USB001";
    usb.monitor = u"USB Monitor";
    usb.device_path = win32::utf8_to_wide("127.0.0.1:" + std::to_string(usb_port_number));
    spooler::store_put_port(usb);
    spooler::PortRecord file;
    file.name = u"FILE:";
    file.monitor = u"Local Port";
    file.device_path = win32::utf8_to_wide(file_path);
    spooler::store_put_port(file);
}

inline void store_ports(Printer* printer, const std::string& file_path)
{
    store_ports(tcp_port(printer), usb_port(printer), file_path);
}

// Stores a queue of our model with bidirectional support on `port`, as the installer leaves
// it, so that the language monitor binds the queue's printer and wraps its jobs.
inline void store_model_queue(const std::u16string& name, const std::u16string& port)
{
    spooler::PrinterRecord queue;
    queue.name = name;
    queue.port = port;
    queue.driver = u"QUARN QX-M470";
    queue.attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    spooler::store_put_printer(queue);
}

// Lists our model in the status monitor's settings, as the installer leaves it; false when
// the key cannot be made.
inline bool list_model_in_status_monitor()
{
    HKEY listed = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers\\QX-M470\\Status Variables", 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &listed, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(listed);
    return true;
}

// A simulated printer of our model (QUARN QX-M470) with its ports stored and the model listed
// in the status monitor, as the installer leaves them; NULL when any of it fails.
inline Printer* start_our_model(const std::string& file_path, Options options = {})
{
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    Printer* printer = start(options);
    if (printer == nullptr)
        return nullptr;
    store_ports(printer, file_path);
    if (!list_model_in_status_monitor()) {
        stop(printer);
        return nullptr;
    }
    return printer;
}

}  // namespace printer_sim
