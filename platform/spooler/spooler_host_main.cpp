// The spooler host: sends jobs of a printer through the language monitor and the port
// monitor of the printer's port, as the spooler does, and serves the requests applications
// make of those monitors.
//   spooler_host [--no-language-monitor] <printer> <file> [document name]   a file as a new job
// While the service runs, the others hand their jobs to it (a file is spooled first), so that
// no port is opened twice.
//   spooler_host [--no-language-monitor] --job <printer> <id>                one spooled job
//   spooler_host [--no-language-monitor] --queue <printer>                   every waiting job, in id order
//   spooler_host [--no-language-monitor] --serve                             the service, until SIGTERM or SIGINT
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/spooler/host_channel.h"
#include "platform/spooler/host_ports.h"
#include "platform/spooler/host_service.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "spooler_host: %s (error %u)\n", what, GetLastError());
    return 1;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: spooler_host [--no-language-monitor] <printer> <file> [document]\n"
                 "       spooler_host [--no-language-monitor] --job <printer> <id>\n"
                 "       spooler_host [--no-language-monitor] --queue <printer>\n"
                 "       spooler_host [--no-language-monitor] --serve\n");
    return 2;
}

// The printer's port opened through its monitors, as the spooler holds it while it sends.
struct Road {
    spooler::PrinterRecord printer;
    spooler::PortRecord port;
    spooler::HostPorts* ports = nullptr;
    spooler::PortStack* stack = nullptr;
};

// 0 with the port open, else the exit code after saying why.
int open_road(const std::u16string& printer_name, bool with_language_monitor, Road& road)
{
    road.ports = spooler::host_ports_new(with_language_monitor);
    const char* why = nullptr;
    road.stack = spooler::host_ports_open(road.ports, printer_name, &why);
    if (road.stack == nullptr) {
        const DWORD error = GetLastError();
        spooler::host_ports_free(road.ports);
        road.ports = nullptr;
        SetLastError(error);
        return fail(why);
    }
    road.printer = *spooler::store_find_printer(printer_name);
    road.port = *spooler::store_find_port(road.printer.port);
    return 0;
}

void close_road(Road& road)
{
    spooler::host_ports_free(road.ports);
    road.ports = nullptr;
    road.stack = nullptr;
}

void report(const spooler::SentJob& job)
{
    if (job.sent)
        std::printf("job %u: %u bytes sent to %s\n", job.id, job.size, job.text.c_str());
    else
        std::fprintf(stderr, "spooler_host: %s\n", job.text.c_str());
}

// Spools the file as an application's job and hands it to the service that holds the port;
// the exit code after saying what came of it.
int hand_file_to_service(const std::u16string& printer_name, const std::u16string& document, int fd)
{
    std::u16string name = printer_name;
    std::u16string doc = document;
    std::u16string datatype = u"RAW";
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return fail("no such printer");
    DOC_INFO_1W info{doc.data(), nullptr, datatype.data()};
    const DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (id == 0) {
        const DWORD error = GetLastError();
        ClosePrinter(printer);
        SetLastError(error);
        return fail("cannot spool the job");
    }
    std::vector<char> buffer(64 * 1024);
    bool written = true;
    for (ssize_t got; written && (got = ::read(fd, buffer.data(), buffer.size())) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            written = false;
            break;
        }
        DWORD taken = 0;
        written = WritePrinter(printer, buffer.data(), static_cast<DWORD>(got), &taken) && taken == static_cast<DWORD>(got);
    }
    const DWORD error = GetLastError();
    if (!written) AbortPrinter(printer);
    const bool ended = written && EndDocPrinter(printer);
    ClosePrinter(printer);
    if (!ended) {
        SetLastError(error);
        return fail("cannot spool the job");
    }
    std::vector<spooler::SentJob> sent;
    const spooler::PortRoute handed = spooler::host_send_jobs(printer_name, id, sent);
    if (handed != spooler::PortRoute::answered) {
        // Spooled all the same: the service sends it when it can, as any waiting job.
        SetLastError(spooler::RPC_S_SERVER_UNAVAILABLE);
        return fail("the spooler service did not take the job");
    }
    int failures = 0;
    for (const spooler::SentJob& job : sent) {
        report(job);
        failures += job.sent ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

// A job named on the command line is looked at before the port is opened, so that one still
// spooling or unknown is refused without touching the printer.
int check_job(const std::u16string& printer_name, DWORD id)
{
    const std::optional<spooler::JobRecord> job = spooler::store_find_job(printer_name, id);
    if (!job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return fail("no such job for the printer");
    }
    if (spooler::job_is_waiting(*job)) return 0;
    SetLastError(ERROR_INVALID_PRINTER_STATE);
    return fail((job->status & JOB_STATUS_SPOOLING) != 0 ? "the job is still spooling" : "the job is not waiting to be sent");
}

// The service: the ports of every printer are opened and held; each request goes to the
// monitor of its printer's port, and waiting jobs are sent as they come.
int serve(bool with_language_monitor)
{
    // Blocked before any thread starts, so that only the wait below takes them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    spooler::HostPorts* ports = spooler::host_ports_new(with_language_monitor);
    spooler::HostService* service = nullptr;
    spooler::HostServer* server = spooler::host_server_start(
        [ports](const std::u16string& printer, spooler::PortDataCall& call) {
            const spooler::PortStack* stack = spooler::host_ports_open(ports, printer);
            const std::optional<spooler::PrinterRecord> record = spooler::store_find_printer(printer);
            if (stack == nullptr || !record || !spooler::served_port_call(record->port, call))
                return spooler::HostStatus::not_served;
            return spooler::HostStatus::answered;
        },
        [&service](const std::u16string& printer, DWORD job_id, std::vector<spooler::SentJob>& sent) {
            return service != nullptr && spooler::host_service_send(service, printer, job_id, sent);
        });
    if (server == nullptr) {
        spooler::host_ports_free(ports);
        return fail(GetLastError() == spooler::ERROR_SERVICE_ALREADY_RUNNING ? "another spooler host serves"
                                                                             : "cannot make the host's socket");
    }
    service = spooler::host_service_start(ports);
    std::printf("serving %s\n", spooler::host_socket_path().c_str());
    std::fflush(stdout);
    int signal = 0;
    while (sigwait(&stop_signals, &signal) != 0) {
    }
    spooler::host_server_stop(server);
    spooler::host_service_stop(service);
    spooler::host_ports_free(ports);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    Road road;
    bool with_language_monitor = true;
    if (argc > first && std::strcmp(argv[first], "--no-language-monitor") == 0) {
        with_language_monitor = false;
        ++first;
    }
    const int left = argc - first;
    // Jobs left by processes that died (an application mid-spool, a host mid-send) are
    // reclaimed before any is looked at.
    if (left >= 1) spooler::store_reclaim_jobs();
    if (left == 1 && std::strcmp(argv[first], "--serve") == 0) return serve(with_language_monitor);
    if (left < 2) return usage();
    const bool one_job = std::strcmp(argv[first], "--job") == 0;
    const bool whole_queue = std::strcmp(argv[first], "--queue") == 0;

    if (one_job || whole_queue) {
        if ((one_job && left != 3) || (whole_queue && left != 2)) return usage();
        const std::u16string printer_name = win32::utf8_to_wide(argv[first + 1]);
        std::vector<DWORD> ids;
        if (one_job) {
            char* end = nullptr;
            const unsigned long id = std::strtoul(argv[first + 2], &end, 10);
            if (end == argv[first + 2] || *end != 0 || id == 0 || id > 0xFFFFFFFFul) return usage();
            if (const int refused = check_job(printer_name, static_cast<DWORD>(id))) return refused;
            ids.push_back(static_cast<DWORD>(id));
        } else {
            ids = spooler::queued_jobs(printer_name);
            if (ids.empty()) {
                std::printf("no job waiting for %s\n", argv[first + 1]);
                return 0;
            }
        }
        // The service holds the port: the jobs go through it rather than a second opening.
        std::vector<spooler::SentJob> sent;
        const spooler::PortRoute handed = spooler::host_send_jobs(printer_name, one_job ? ids.front() : 0, sent);
        if (handed == spooler::PortRoute::not_served) {
            if (const int failed = open_road(printer_name, with_language_monitor, road)) return failed;
            for (DWORD id : ids) sent.push_back(spooler::send_one_job(*road.stack, road.printer.name, id));
            close_road(road);
        } else if (handed == spooler::PortRoute::host_failed) {
            SetLastError(spooler::RPC_S_SERVER_UNAVAILABLE);
            return fail("the spooler service broke off");
        }
        int failures = 0;
        for (const spooler::SentJob& job : sent) {
            report(job);
            failures += job.sent ? 0 : 1;
        }
        return failures == 0 ? 0 : 1;
    }

    // The file goes out as it is read, so the host's memory does not grow with the job.
    const int fd = ::open(argv[first + 1], O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        return fail("cannot read the job file");
    }
    const std::u16string document = win32::utf8_to_wide(left > 2 ? argv[first + 2] : argv[first + 1]);
    if (spooler::host_serving()) {
        const int handed = hand_file_to_service(win32::utf8_to_wide(argv[first]), document, fd);
        ::close(fd);
        return handed;
    }
    if (const int failed = open_road(win32::utf8_to_wide(argv[first]), with_language_monitor, road)) {
        ::close(fd);
        return failed;
    }
    spooler::JobRun run;
    const BOOL sent = spooler::run_file_job(*road.stack, road.printer.name, document, fd, run);
    const DWORD error = GetLastError();
    ::close(fd);
    close_road(road);
    if (!sent) {
        SetLastError(error);
        return fail("the job failed");
    }
    report(spooler::SentJob{run.job_id, true, 0, static_cast<DWORD>(st.st_size), win32::wide_to_utf8(road.port.name)});
    return 0;
}
