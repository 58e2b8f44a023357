// Loading monitors and running jobs through them, as the spooler does.
#include "platform/spooler/monitor_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <functional>

#include "platform/spooler/driver_ui.h"
#include "platform/spooler/port_requests.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"

namespace spooler {
namespace {

// The monitor's registry callbacks; no monitor of this package keeps its settings there.
LONG registry_not_offered() { return static_cast<LONG>(ERROR_NOT_SUPPORTED); }

MONITORREG registry_callbacks()
{
    MONITORREG reg{};
    reg.cbSize = sizeof(MONITORREG);
    reg.fnRegCreateKey = [](HANDLE, LPCWSTR, DWORD, DWORD, void*, HANDLE*, LPDWORD, HANDLE) { return registry_not_offered(); };
    reg.fnRegOpenKey = [](HANDLE, LPCWSTR, DWORD, HANDLE*, HANDLE) { return registry_not_offered(); };
    reg.fnRegCloseKey = [](HANDLE, HANDLE) { return registry_not_offered(); };
    reg.fnRegDeleteKey = [](HANDLE, LPCWSTR, HANDLE) { return registry_not_offered(); };
    reg.fnRegEnumKey = [](HANDLE, DWORD, LPWSTR, LPDWORD, FILETIME*, HANDLE) { return registry_not_offered(); };
    reg.fnRegQueryInfoKey = [](HANDLE, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, FILETIME*, HANDLE) {
        return registry_not_offered();
    };
    reg.fnRegSetValue = [](HANDLE, LPCWSTR, DWORD, const BYTE*, DWORD, HANDLE) { return registry_not_offered(); };
    reg.fnRegDeleteValue = [](HANDLE, LPCWSTR, HANDLE) { return registry_not_offered(); };
    reg.fnRegEnumValue = [](HANDLE, DWORD, LPWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD, HANDLE) {
        return registry_not_offered();
    };
    reg.fnRegQueryValue = [](HANDLE, LPCWSTR, LPDWORD, LPBYTE, LPDWORD, HANDLE) { return registry_not_offered(); };
    return reg;
}

int spooler_anchor = 0;

// What the status text of a job that could not be sent says, by the error of the failing call.
struct SendFailureText {
    DWORD error;
    const char16_t* text;
};

static const SendFailureText kSendFailureTexts[] = {
    {WSAECONNRESET, u"The printer closed the connection before the job was sent"},
    {ERROR_NOT_READY, u"The printer cannot be reached"},
    {ERROR_TIMEOUT, u"The printer took no data for too long"},
    {ERROR_GEN_FAILURE, u"The port failed"},
    {ERROR_PRINT_CANCELLED, u"The job was cancelled at the port"},
    {ERROR_FILE_NOT_FOUND, u"The job's spool file is missing"},
    {ERROR_READ_FAULT, u"The job's spool file cannot be read"},
    {ERROR_DISK_FULL, u"The disk is full"},
    {ERROR_ACCESS_DENIED, u"Access is denied"},
};

std::u16string send_failure_text(DWORD error)
{
    const char16_t* text = u"The job could not be sent";
    for (const SendFailureText& row : kSendFailureTexts)
        if (row.error == error) text = row.text;
    const std::string number = " (error " + std::to_string(error) + ")";
    return text + std::u16string(number.begin(), number.end());
}

// Ends the send of a job: printed when it was sent, else in error with why as its status
// text and kept whole for another try; a job deleted while it was sent goes now, and was not
// sent (ERROR_PRINT_CANCELLED). True when it was sent; the last error becomes `error`.
bool finish_job(const JobRecord& job, bool sent, DWORD error)
{
    bool deleting = false;
    store_update_job(job.printer, job.id, [&](JobRecord& stored) {
        deleting = (stored.status & JOB_STATUS_DELETING) != 0;
        if (deleting) return false;
        stored.status &= ~JOB_STATUS_PRINTING;
        stored.holder_pid = 0;
        stored.holder_start = 0;
        if (sent) {
            stored.status |= JOB_STATUS_PRINTED;
            stored.pages_printed = stored.total_pages;
        } else {
            // Not wholly sent, so not complete, whatever the port said of its last page.
            stored.status = (stored.status & ~JOB_STATUS_COMPLETE) | JOB_STATUS_ERROR;
            stored.status_text = send_failure_text(error);
        }
        return true;
    });
    if (deleting) {
        store_delete_job(job.printer, job.id);
        SetLastError(ERROR_PRINT_CANCELLED);
        return false;
    }
    SetLastError(error);
    return sent;
}

// Hands `size` bytes to the port whole; a write that takes nothing is given again after a pause.
bool write_whole(LPMONITOR2 calls, HANDLE port, BYTE* data, DWORD size, JobRun& run)
{
    DWORD offset = 0;
    DWORD idle_writes = 0;
    while (offset < size) {
        const DWORD chunk = size - offset;
        DWORD written = 0;
        if (!calls->pfnWritePort(port, data + offset, chunk, &written)) return false;
        if (written == 0) {
            // Refused for now: the monitor waits for the device.
            if (++idle_writes > run.retry_limit) {
                SetLastError(ERROR_TIMEOUT);
                return false;
            }
            Sleep(run.retry_pause_ms);
            continue;
        }
        idle_writes = 0;
        offset += std::min<DWORD>(written, chunk);
    }
    return true;
}

// The next piece of a job's bytes: `data` and `size` point at it, valid until the next call;
// an empty piece ends the job; false is a read failure with the last error set.
using NextPiece = std::function<bool(BYTE*& data, DWORD& size)>;

// Sends the job with StartDocPort, a WritePort for each piece `next` gives and EndDocPort,
// then marks the job printed or in error. FALSE with the last error of the failing call.
BOOL send_job(PortStack& stack, const JobRecord& job, JobRun& run, const NextPiece& next)
{
    LPMONITOR2 calls = stack.calls();
    std::u16string printer = job.printer;
    std::u16string name = job.document;
    std::u16string datatype = job.datatype;
    DOC_INFO_1W info{name.data(), nullptr, datatype.data()};
    if (!calls->pfnStartDocPort(stack.port, printer.data(), job.id, 1, reinterpret_cast<LPBYTE>(&info))) {
        finish_job(job, false, GetLastError());
        return FALSE;
    }
    bool result = true;
    while (result) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (!next(data, size)) {
            result = false;
        } else if (size == 0) {
            break;
        } else {
            result = write_whole(calls, stack.port, data, size, run);
        }
    }
    const DWORD error = GetLastError();
    const BOOL ended = calls->pfnEndDocPort(stack.port);
    const DWORD end_error = GetLastError();
    return finish_job(job, result && ended, result ? end_error : error) ? TRUE : FALSE;
}

// Pieces of a file, read into one buffer of the chunk size as they are asked for.
NextPiece file_pieces(int fd, JobRun& run, std::vector<BYTE>& buffer)
{
    buffer.resize(std::max<DWORD>(run.chunk_size, 1));
    return [fd, &buffer](BYTE*& data, DWORD& size) {
        ssize_t n = 0;
        do {
            n = ::read(fd, buffer.data(), buffer.size());
        } while (n < 0 && errno == EINTR);
        data = buffer.data();
        size = n > 0 ? static_cast<DWORD>(n) : 0;
        if (n < 0) SetLastError(ERROR_READ_FAULT);
        return n >= 0;
    };
}

// Adds the job to the store as being printed; false when the store refuses it.
bool queue_printing_job(const std::u16string& printer_name, const std::u16string& document, std::uint64_t size,
                        JobRun& run, JobRecord& job)
{
    job.printer = printer_name;
    job.document = document;
    job.size = static_cast<DWORD>(std::min<std::uint64_t>(size, 0xFFFFFFFF));
    job.status = JOB_STATUS_PRINTING;
    job_hold(job);
    GetLocalTime(&job.submitted);
    run.job_id = store_add_job(job);
    if (run.job_id == 0) return false;
    job.id = run.job_id;
    return true;
}

}  // namespace

std::string module_directory()
{
    Dl_info info{};
    if (dladdr(&spooler_anchor, &info) == 0 || info.dli_fname == nullptr) return ".";
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool monitor_load(const std::string& path, LoadedMonitor& monitor)
{
    monitor = LoadedMonitor{};
    // Through LoadLibraryW, so that the module's DllMain runs as under the spooler.
    HMODULE module = LoadLibraryW(win32::windows_path(path).c_str());
    if (module == nullptr) return false;
    monitor.module = module;
    auto initialize = win32::proc_as<InitializePrintMonitor2Function>(GetProcAddress(module, "InitializePrintMonitor2"));
    if (initialize == nullptr) {
        FreeLibrary(module);
        monitor.module = nullptr;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    monitor.registry = registry_callbacks();
    monitor.init.cbSize = sizeof(MONITORINIT);
    monitor.init.hSpooler = &monitor;
    monitor.init.hckRegistryRoot = &monitor.registry;
    monitor.init.pMonitorReg = &monitor.registry;
    monitor.init.bLocal = TRUE;
    monitor.init.pszServerName = nullptr;
    monitor.table = initialize(&monitor.init, &monitor.handle);
    if (monitor.table == nullptr) {
        const DWORD error = GetLastError();
        FreeLibrary(module);
        monitor.module = nullptr;
        SetLastError(error == ERROR_SUCCESS ? ERROR_DLL_INIT_FAILED : error);
        return false;
    }
    return true;
}

void monitor_unload(LoadedMonitor& monitor)
{
    if (monitor.table != nullptr && monitor.table->pfnShutdown != nullptr) monitor.table->pfnShutdown(monitor.handle);
    if (monitor.module != nullptr) FreeLibrary(static_cast<HMODULE>(monitor.module));
    monitor = LoadedMonitor{};
}

bool port_stack_open(LoadedMonitor* language, LoadedMonitor& port_monitor, const std::u16string& port_name,
                     const std::u16string& printer_name, PortStack& stack)
{
    stack = PortStack{};
    stack.language = language;
    stack.port_monitor = &port_monitor;
    std::u16string port = port_name;
    std::u16string printer = printer_name;
    BOOL opened = FALSE;
    if (language != nullptr) {
        if (language->table->pfnOpenPortEx == nullptr) {
            SetLastError(ERROR_INVALID_PRINT_MONITOR);
            return false;
        }
        opened = language->table->pfnOpenPortEx(language->handle, port_monitor.handle, port.data(), printer.data(),
                                                &stack.port, port_monitor.table);
    } else {
        opened = port_monitor.table->pfnOpenPort(port_monitor.handle, port.data(), &stack.port);
    }
    if (opened == FALSE) return false;
    served_port_add(port_name, stack.calls(), stack.port);
    return true;
}

BOOL port_stack_close(PortStack& stack)
{
    if (stack.port == nullptr) return TRUE;
    served_port_remove(stack.port);
    const BOOL closed = stack.calls()->pfnClosePort(stack.port);
    stack.port = nullptr;
    return closed;
}

BOOL run_job(PortStack& stack, const std::u16string& printer_name, const std::u16string& document,
             const std::string& data, JobRun& run)
{
    JobRecord job;
    if (!queue_printing_job(printer_name, document, data.size(), run, job)) return FALSE;
    std::size_t offset = 0;
    return send_job(stack, job, run, [&](BYTE*& piece, DWORD& size) {
        size = static_cast<DWORD>(std::min<std::size_t>(std::max<DWORD>(run.chunk_size, 1), data.size() - offset));
        piece = reinterpret_cast<BYTE*>(const_cast<char*>(data.data())) + offset;
        offset += size;
        return true;
    });
}

// The printer's driver is asked whether the job can print with its DEVMODE; a job it refuses
// is held with the driver's reason as its status text. True when the job may go.
bool driver_accepts_job(const std::u16string& printer_name, DWORD job_id)
{
    const std::optional<JobRecord> waiting = store_find_job(printer_name, job_id);
    if (!waiting || !job_is_waiting(*waiting))
        return true;  // the taking below says why not
    std::u16string name = printer_name;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return true;
    std::u16string reason;
    const bool accepted = driver_query_print(printer, printer_name, waiting->devmode, reason);
    ClosePrinter(printer);
    if (accepted)
        return true;
    store_update_job(printer_name, job_id, [&](JobRecord& stored) {
        if (!job_is_waiting(stored))
            return false;
        stored.status |= JOB_STATUS_BLOCKED_DEVQ;
        stored.status_text = reason;
        return true;
    });
    return false;
}

BOOL run_file_job(PortStack& stack, const std::u16string& printer_name, const std::u16string& document, int fd,
                  JobRun& run)
{
    struct stat st {};
    const std::uint64_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    JobRecord job;
    if (!queue_printing_job(printer_name, document, size, run, job)) return FALSE;
    std::vector<BYTE> buffer;
    return send_job(stack, job, run, file_pieces(fd, run, buffer));
}

BOOL send_queued_job(PortStack& stack, const std::u16string& printer_name, DWORD job_id, JobRun& run)
{
    run.job_id = job_id;
    if (!driver_accepts_job(printer_name, job_id)) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return FALSE;
    }
    JobRecord job;
    // Taken under the store's lock, so two hosts never send one job. Refused for an unknown
    // job, one not waiting, or a store that cannot be written, with the last error saying so.
    const bool taken = store_update_job(printer_name, job_id, [&](JobRecord& stored) {
        if (!job_is_waiting(stored)) {
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return false;
        }
        stored.status = (stored.status & ~JOB_STATUS_ERROR) | JOB_STATUS_PRINTING;
        stored.status_text.clear();
        job_hold(stored);
        job = stored;
        return true;
    });
    if (!taken) return FALSE;
    const int fd = ::open(store_spool_file(job_id).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        finish_job(job, false, ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::vector<BYTE> buffer;
    const BOOL sent = send_job(stack, job, run, file_pieces(fd, run, buffer));
    ::close(fd);
    // Its bytes have reached the port: the spool file has done its work.
    if (sent) std::remove(store_spool_file(job_id).c_str());
    return sent;
}

std::vector<DWORD> queued_jobs(const std::u16string& printer_name)
{
    std::vector<DWORD> ids;
    for (const JobRecord& job : store_jobs(printer_name))
        if (job_is_waiting(job)) ids.push_back(job.id);
    return ids;
}

}  // namespace spooler
