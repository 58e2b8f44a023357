// Loading monitors and running jobs through them, as the spooler does.
#include "platform/spooler/monitor_host.h"

#include <dlfcn.h>

#include <algorithm>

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
    return opened != FALSE;
}

BOOL port_stack_close(PortStack& stack)
{
    if (stack.port == nullptr) return TRUE;
    const BOOL closed = stack.calls()->pfnClosePort(stack.port);
    stack.port = nullptr;
    return closed;
}

BOOL run_job(PortStack& stack, const std::u16string& printer_name, const std::u16string& document,
             const std::string& data, JobRun& run)
{
    JobRecord job;
    job.printer = printer_name;
    job.document = document;
    job.size = static_cast<DWORD>(data.size());
    job.status = JOB_STATUS_PRINTING;
    GetLocalTime(&job.submitted);
    run.job_id = store_add_job(job);

    LPMONITOR2 calls = stack.calls();
    std::u16string printer = printer_name;
    std::u16string name = document;
    std::u16string datatype = u"RAW";
    DOC_INFO_1W info{name.data(), nullptr, datatype.data()};
    if (!calls->pfnStartDocPort(stack.port, printer.data(), run.job_id, 1, reinterpret_cast<LPBYTE>(&info)))
        return FALSE;
    std::size_t offset = 0;
    DWORD idle_writes = 0;
    BOOL result = TRUE;
    while (offset < data.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(run.chunk_size, data.size() - offset));
        DWORD written = 0;
        std::string piece = data.substr(offset, chunk);
        if (!calls->pfnWritePort(stack.port, reinterpret_cast<LPBYTE>(piece.data()), chunk, &written)) {
            result = FALSE;
            break;
        }
        if (written == 0) {
            // Refused for now: the monitor waits for the device.
            if (++idle_writes > run.retry_limit) {
                SetLastError(ERROR_TIMEOUT);
                result = FALSE;
                break;
            }
            Sleep(run.retry_pause_ms);
            continue;
        }
        idle_writes = 0;
        offset += std::min<DWORD>(written, chunk);
    }
    const DWORD error = GetLastError();
    const BOOL ended = calls->pfnEndDocPort(stack.port);
    std::optional<JobRecord> finished = store_find_job(printer_name, run.job_id);
    if (finished) {
        finished->status = (finished->status & ~JOB_STATUS_PRINTING) | (result ? JOB_STATUS_PRINTED : JOB_STATUS_ERROR);
        store_put_job(*finished);
    }
    if (!result) {
        SetLastError(error);
        return FALSE;
    }
    return ended;
}

}  // namespace spooler
