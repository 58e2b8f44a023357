// The spooler's side of monitors: loading a monitor module through InitializePrintMonitor2,
// stacking a language monitor over a port monitor, and running a job through the stack.
#pragma once

#include <string>
#include <vector>

#include "platform/spooler/monitor.h"

namespace spooler {

struct LoadedMonitor {
    void* module = nullptr;
    LPMONITOR2 table = nullptr;
    HANDLE handle = nullptr;  // the monitor handle its InitializePrintMonitor2 gave
    MONITORINIT init{};
    MONITORREG registry{};
};

// Loads the module at `path` and initialises it; false with the last error set.
bool monitor_load(const std::string& path, LoadedMonitor& monitor);
// Shuts the monitor down and unloads its module.
void monitor_unload(LoadedMonitor& monitor);
// The directory the spooler library was loaded from: the deliverables' directory.
std::string module_directory();

// One open port: through the language monitor (when there is one) over the port monitor.
struct PortStack {
    LoadedMonitor* language = nullptr;
    LoadedMonitor* port_monitor = nullptr;
    HANDLE port = nullptr;
    // The table the spooler calls: the language monitor's, or the port monitor's alone.
    LPMONITOR2 calls() const { return language != nullptr ? language->table : port_monitor->table; }
};

// Opens the port; while it is open, requests for its monitor made in this process
// (port_requests.h) go to it.
bool port_stack_open(LoadedMonitor* language, LoadedMonitor& port_monitor, const std::u16string& port_name,
                     const std::u16string& printer_name, PortStack& stack);
BOOL port_stack_close(PortStack& stack);

struct JobRun {
    DWORD job_id = 0;
    // The most bytes one WritePort is handed: 64 KiB, which a socket on loopback takes best.
    DWORD chunk_size = 64 * 1024;
    // A write that takes nothing is given again after this pause, at most this often.
    DWORD retry_pause_ms = 1000;
    DWORD retry_limit = 600;
};

// Queues a job for the printer in the store, sends `data` with StartDocPort, WritePort
// and EndDocPort, and marks the job printed. FALSE with the last error of the failing call.
BOOL run_job(PortStack& stack, const std::u16string& printer_name, const std::u16string& document,
             const std::string& data, JobRun& run);

// Queues a job for the printer as run_job does and sends the rest of the file open for
// reading at `fd`, read in pieces of the chunk size as they go out. FALSE as run_job.
BOOL run_file_job(PortStack& stack, const std::u16string& printer_name, const std::u16string& document, int fd,
                  JobRun& run);

// Sends a spooled job of the printer as run_job sends its bytes, reading them from the
// job's spool file. First the printer's driver is asked about the job's DEVMODE
// (DevQueryPrintEx): a job it refuses is held (JOB_STATUS_BLOCKED_DEVQ) with the driver's
// reason as its status text and ERROR_INVALID_PRINTER_STATE, and is not sent until restarted. Refused with ERROR_INVALID_PARAMETER for an unknown job and
// ERROR_INVALID_PRINTER_STATE for one not waiting (still spooling, being sent, sent, paused,
// deleted). Sent, the job is printed and its spool file deleted; failed, it is in error and
// keeps its file, so it can be sent again.
BOOL send_queued_job(PortStack& stack, const std::u16string& printer_name, DWORD job_id, JobRun& run);

// The printer's jobs waiting to be sent, in id order.
std::vector<DWORD> queued_jobs(const std::u16string& printer_name);

}  // namespace spooler
