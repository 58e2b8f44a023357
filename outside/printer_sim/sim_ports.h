// The spooler ports that reach one simulated printer: standard TCP/IP, USB-style and a file port.
#pragma once

#include <string>

#include "outside/printer_sim/printer_sim.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/wide_string.h"

namespace printer_sim {

// Stores "IP_127.0.0.1" (raw TCP), "USB001" (the USB-style link) and "FILE:" (writing to
// file_path) in the spooler's port store.
inline void store_ports(Printer* printer, const std::string& file_path)
{
    spooler::PortRecord tcp;
    tcp.name = u"IP_127.0.0.1";
    tcp.monitor = u"TCPMON.DLL";
    tcp.description = u"Standard TCP/IP Port";
    tcp.address = u"127.0.0.1";
    tcp.port_number = tcp_port(printer);
    spooler::store_put_port(tcp);
    spooler::PortRecord usb;
    usb.name = u"USB001";
    usb.monitor = u"USB Monitor";
    usb.device_path = win32::utf8_to_wide("127.0.0.1:" + std::to_string(usb_port(printer)));
    spooler::store_put_port(usb);
    spooler::PortRecord file;
    file.name = u"FILE:";
    file.monitor = u"Local Port";
    file.device_path = win32::utf8_to_wide(file_path);
    spooler::store_put_port(file);
}

}  // namespace printer_sim
