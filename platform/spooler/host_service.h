// The spooler service (`spooler_host --serve`): it holds the port of every printer open
// through the printer's monitors (the language monitor binds to the status manager and polls
// while its port is open), routes the status manager's requests to the monitor of the
// printer's port, and sends the jobs waiting in the job store, its own and those handed to it.
#pragma once

#include <string>
#include <vector>

#include "platform/spooler/host_channel.h"
#include "platform/spooler/host_ports.h"

namespace spooler {

struct HostService;

// Installs the status manager's router, opens the ports of the printers there are and starts
// the keeper, which opens the ports of printers added later and sends waiting jobs.
HostService* host_service_start(HostPorts* ports);
// Stops the keeper and takes the router back; the ports stay with `ports`.
void host_service_stop(HostService* service);
// Sends the printer's waiting jobs (or job `job_id`) now, one send at a time with the keeper's;
// false when the printer's port cannot be opened.
bool host_service_send(HostService* service, const std::u16string& printer_name, DWORD job_id,
                       std::vector<SentJob>& sent);

// Sends one waiting job through an open port and says what came of it.
SentJob send_one_job(PortStack& stack, const std::u16string& printer_name, DWORD job_id);

}  // namespace spooler
