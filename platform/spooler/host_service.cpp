// The service's own work beside its socket: the keeper thread that opens printers' ports and
// sends waiting jobs, and the status manager's router into the monitors.
#include "platform/spooler/host_service.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "platform/spooler/job_store.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// The status manager's router, as "QOTRAZ.DLL" takes it: a request value (prefix and printer
// name) and its bytes in, the monitor's answer out.
using ManagerRouter = LONG (*)(void* context, LPCWSTR printer, LPCWSTR value_name, const BYTE* data, DWORD size);
using SetManagerRouter = void (*)(ManagerRouter router, void* context);
using OpenManager = int (*)(LPCWSTR printer, LPCWSTR client, DWORD mode, HANDLE* manager);
using CloseManager = int (*)(HANDLE manager);
// The manager's mode of the service: it answers clients' requests through the router.
constexpr DWORD kManagerModeSpooler = 0x100;

constexpr auto kKeeperPause = std::chrono::milliseconds(200);
// A port that would not open is tried again after this, not at every round.
constexpr ULONGLONG kReopenPauseMs = 5000;
constexpr LONG kManagerError = -19;

}  // namespace

struct HostService {
    HostPorts* ports = nullptr;
    HMODULE manager = nullptr;
    SetManagerRouter set_router = nullptr;
    OpenManager open_manager = nullptr;
    CloseManager close_manager = nullptr;
    std::map<std::u16string, HANDLE> served;  // printer (lower case) → the service's manager handle
    std::mutex send_lock;  // one send at a time: the keeper's and the hand-offs
    std::mutex lock;
    std::condition_variable stop_changed;
    bool stopping = false;
    std::map<std::u16string, ULONGLONG> failed_opens;  // printer (lower case) → tick of the last try
    int routing = 0;  // router calls in progress; the ports outlive them
    std::thread keeper;
};

namespace {

std::u16string lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

LONG route_to_monitor(HostService* service, LPCWSTR printer, LPCWSTR value_name, const BYTE* data, DWORD size);

// The monitor's answer to a request of the manager: the LONG it wrote to the buffer, else
// success or the manager's error by its result.
LONG route_request(void* context, LPCWSTR printer, LPCWSTR value_name, const BYTE* data, DWORD size)
{
    auto* service = static_cast<HostService*>(context);
    if (printer == nullptr || value_name == nullptr) return kManagerError;
    {
        std::lock_guard<std::mutex> guard(service->lock);
        if (service->stopping) return kManagerError;
        ++service->routing;
    }
    const LONG answer = route_to_monitor(service, printer, value_name, data, size);
    {
        std::lock_guard<std::mutex> guard(service->lock);
        --service->routing;
    }
    service->stop_changed.notify_all();
    return answer;
}

LONG route_to_monitor(HostService* service, LPCWSTR printer, LPCWSTR value_name, const BYTE* data, DWORD size)
{
    const std::u16string name = printer;
    if (host_ports_open(service->ports, name) == nullptr) return kManagerError;
    const std::optional<PrinterRecord> record = store_find_printer(name);
    if (!record) return kManagerError;
    LONG answer = 0;
    DWORD returned = 0;
    PortDataCall call;
    call.control_id = 0;
    call.value_name = value_name;
    call.in = data;
    call.in_size = size;
    call.out = reinterpret_cast<BYTE*>(&answer);
    call.out_size = sizeof answer;
    call.returned = &returned;
    if (!served_port_call(record->port, call)) return kManagerError;
    if (returned == sizeof answer) return answer;
    return call.result ? 0 : kManagerError;
}

// Opens the port of each printer not open yet; a port that failed waits before the next try.
void open_ports(HostService* service)
{
    for (const PrinterRecord& printer : store_printers()) {
        const std::u16string key = lower(printer.name);
        {
            std::lock_guard<std::mutex> guard(service->lock);
            auto failed = service->failed_opens.find(key);
            if (failed != service->failed_opens.end() && GetTickCount64() - failed->second < kReopenPauseMs) continue;
        }
        const char* why = nullptr;
        if (host_ports_open(service->ports, printer.name, &why) != nullptr) {
            std::lock_guard<std::mutex> guard(service->lock);
            service->failed_opens.erase(key);
            // Clients' requests for the printer come to this process from now on.
            HANDLE manager = nullptr;
            if (service->open_manager != nullptr && service->served.count(key) == 0 &&
                service->open_manager(printer.name.c_str(), u"spooler", kManagerModeSpooler, &manager) == 0)
                service->served[key] = manager;
            continue;
        }
        std::lock_guard<std::mutex> guard(service->lock);
        if (service->failed_opens.count(key) == 0)
            std::fprintf(stderr, "spooler_host: %s: %s (error %u)\n", win32::wide_to_utf8(printer.name).c_str(),
                         why != nullptr ? why : "cannot open the port", GetLastError());
        service->failed_opens[key] = GetTickCount64();
    }
}

void report(const SentJob& job)
{
    if (job.sent)
        std::printf("job %u: %u bytes sent to %s\n", job.id, job.size, job.text.c_str());
    else
        std::fprintf(stderr, "spooler_host: %s\n", job.text.c_str());
    std::fflush(stdout);
}

bool send_ids(HostService* service, const std::u16string& printer_name, const std::vector<DWORD>& ids, bool handed,
              std::vector<SentJob>& sent);

// The waiting jobs of every printer that is not paused. The jobs are listed before the pause
// is looked at, so that a job spooled after a pause is never sent by an older look.
void send_waiting(HostService* service)
{
    for (const PrinterRecord& listed : store_printers()) {
        const std::vector<DWORD> ids = queued_jobs(listed.name);
        if (ids.empty()) continue;
        const std::optional<PrinterRecord> printer = store_find_printer(listed.name);
        // A paused queue keeps its jobs until it is resumed.
        if (!printer || (printer->status & PRINTER_STATUS_PAUSED) != 0) continue;
        std::vector<SentJob> sent;
        send_ids(service, printer->name, ids, false, sent);
        for (const SentJob& job : sent) report(job);
    }
}

void keep(HostService* service)
{
    std::unique_lock<std::mutex> guard(service->lock);
    while (!service->stopping) {
        guard.unlock();
        open_ports(service);
        send_waiting(service);
        guard.lock();
        service->stop_changed.wait_for(guard, kKeeperPause, [&] { return service->stopping; });
    }
}

}  // namespace

SentJob send_one_job(PortStack& stack, const std::u16string& printer_name, DWORD id)
{
    SentJob out;
    out.id = id;
    const std::optional<JobRecord> job = store_find_job(printer_name, id);
    JobRun run;
    const std::optional<PrinterRecord> printer = store_find_printer(printer_name);
    if (send_queued_job(stack, printer ? printer->name : printer_name, id, run)) {
        out.sent = true;
        out.size = job ? job->size : 0;
        out.text = printer ? win32::wide_to_utf8(printer->port) : std::string();
        return out;
    }
    out.error = GetLastError();
    const std::optional<JobRecord> held = store_find_job(printer_name, id);
    const std::string why = held ? win32::wide_to_utf8(held->status_text) : std::string();
    char what[700];
    if (held && (held->status & JOB_STATUS_BLOCKED_DEVQ) != 0)
        std::snprintf(what, sizeof what, "job %u is held: %s (error %u)", id, why.c_str(), out.error);
    else if (held && (held->status & JOB_STATUS_ERROR) != 0 && !why.empty())
        std::snprintf(what, sizeof what, "job %u was not sent: %s", id, why.c_str());  // the text holds the error
    else if (!held && out.error == ERROR_PRINT_CANCELLED)
        std::snprintf(what, sizeof what, "job %u was deleted while it was sent (error %u)", id, out.error);
    else
        std::snprintf(what, sizeof what, "job %u was not sent (error %u)", id, out.error);
    out.text = what;
    return out;
}

namespace {

bool send_ids(HostService* service, const std::u16string& printer_name, const std::vector<DWORD>& ids, bool handed,
              std::vector<SentJob>& sent)
{
    std::lock_guard<std::mutex> one_send(service->send_lock);
    PortStack* stack = host_ports_open(service->ports, printer_name);
    if (stack == nullptr) return false;
    for (DWORD id : ids) {
        const std::optional<JobRecord> job = store_find_job(printer_name, id);
        if (!job || !job_is_waiting(*job)) {
            // A job the keeper sent while the hand-off waited for its turn went out all the same.
            if (handed && job && (job->status & JOB_STATUS_PRINTED) != 0) {
                const std::optional<PrinterRecord> printer = store_find_printer(printer_name);
                sent.push_back(SentJob{id, true, 0, job->size, printer ? win32::wide_to_utf8(printer->port) : std::string()});
                continue;
            }
            // Sent, deleted or changed since it was listed: the keeper's list is only a look.
            if (!handed) continue;
        }
        sent.push_back(send_one_job(*stack, printer_name, id));
    }
    return true;
}

}  // namespace

bool host_service_send(HostService* service, const std::u16string& printer_name, DWORD job_id,
                       std::vector<SentJob>& sent)
{
    return send_ids(service, printer_name, job_id != 0 ? std::vector<DWORD>{job_id} : queued_jobs(printer_name), true,
                    sent);
}

HostService* host_service_start(HostPorts* ports)
{
    auto* service = new HostService;
    service->ports = ports;
    // The manager is an outside module; without it the service still prints and answers.
    service->manager = LoadLibraryW(u"QOTRAZ.DLL");
    if (service->manager != nullptr) {
        service->set_router =
            win32::proc_as<SetManagerRouter>(GetProcAddress(service->manager, "StatusManagerSetRouter"));
        if (service->set_router != nullptr) service->set_router(route_request, service);
        service->open_manager = win32::proc_as<OpenManager>(GetProcAddress(service->manager, "OpenManagerExW"));
        service->close_manager = win32::proc_as<CloseManager>(GetProcAddress(service->manager, "CloseManager"));
        if (service->set_router == nullptr || service->close_manager == nullptr) service->open_manager = nullptr;
    }
    open_ports(service);
    service->keeper = std::thread(keep, service);
    return service;
}

void host_service_stop(HostService* service)
{
    if (service == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(service->lock);
        service->stopping = true;
    }
    service->stop_changed.notify_all();
    service->keeper.join();
    for (auto& [printer, manager] : service->served) service->close_manager(manager);
    service->served.clear();
    if (service->set_router != nullptr) service->set_router(nullptr, nullptr);
    {
        std::unique_lock<std::mutex> guard(service->lock);
        service->stop_changed.wait(guard, [&] { return service->routing == 0; });
    }
    if (service->manager != nullptr) FreeLibrary(service->manager);
    delete service;
}

}  // namespace spooler
