// The road of a request for a printer's port monitor: the port this process holds open, else
// the spooler host.
#include "platform/spooler/port_requests.h"

#include "platform/spooler/host_channel.h"
#include "platform/spooler/printer_store.h"

namespace spooler {

PortRoute port_request(const std::u16string& printer_name, PortDataCall& call)
{
    const std::optional<PrinterRecord> printer = store_find_printer(printer_name);
    if (!printer) return PortRoute::not_served;
    if (served_port_call(printer->port, call)) return PortRoute::answered;
    return host_port_request(printer->name, call);
}

}  // namespace spooler
