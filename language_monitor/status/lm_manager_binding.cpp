// Which printers are the package's own, and their bindings to the per-printer status manager.
#include "language_monitor/status/lm_manager_binding.h"

#include <cstring>

#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_text.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_pollers.h"
#include "language_monitor/status/lm_status.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/wide_string.h"

namespace {

const WCHAR kManagerModule[] = u"QOTRAZ.DLL";
const WCHAR kManagerClient[] = u"\\\\.\\wjlmon";
constexpr DWORD kProviderMode = 1;
const WCHAR kDriverKey[] = u"System\\CurrentControlSet\\control\\Print\\Printers\\";
const WCHAR kStatusMonitorPrinters[] = u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers";
const WCHAR kOwnDriverPrefix[] = u"QUARN ";
constexpr DWORD kDriverValueBytes = 512;

struct DriverModel {
    const WCHAR* driverName;
    ULONGLONG mask;
};
static const DriverModel kDriverModels[] = {
    {u"QUARN QX-M470", LM_SUPPORTED_MODEL},
    {nullptr, 0},
};

WCHAR lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; }

bool equal_ignoring_case(LPCWSTR a, LPCWSTR b, int count)
{
    for (int i = 0; i < count; ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

// The spooler's view of one printer; NULL when it cannot be read.
PRINTER_INFO_2W* printer_info(LPCWSTR printer)
{
    HANDLE opened = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer), &opened, nullptr)) return nullptr;
    DWORD needed = 0;
    GetPrinterW(opened, 2, nullptr, 0, &needed);
    PRINTER_INFO_2W* info = needed != 0 ? static_cast<PRINTER_INFO_2W*>(LmAlloc(needed)) : nullptr;
    if (info != nullptr && !GetPrinterW(opened, 2, reinterpret_cast<LPBYTE>(info), needed, &needed)) {
        LmFree(info);
        info = nullptr;
    }
    ClosePrinter(opened);
    return info;
}

// The driver name from the printer's own key, else from the spooler.
bool driver_name_of(LPCWSTR printer, WCHAR* driver, DWORD chars)
{
    driver[0] = 0;
    std::u16string key = kDriverKey;
    for (const WCHAR* c = printer; *c != 0; ++c) key += *c == u'\\' ? u',' : *c;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS) {
        DWORD size = (chars - 1) * sizeof(WCHAR);
        DWORD type = 0;
        const LSTATUS read = RegQueryValueExW(handle, u"Printer Driver", nullptr, &type, reinterpret_cast<LPBYTE>(driver), &size);
        RegCloseKey(handle);
        driver[chars - 1] = 0;
        if (read == ERROR_SUCCESS && driver[0] != 0) return true;
    }
    PRINTER_INFO_2W* info = printer_info(printer);
    const bool found = info != nullptr && info->pDriverName != nullptr && lstrlenW(info->pDriverName) < static_cast<int>(chars);
    if (found) std::memcpy(driver, info->pDriverName, (lstrlenW(info->pDriverName) + 1) * sizeof(WCHAR));
    LmFree(info);
    return found;
}

// The 516-byte "Port" value: in use, then the first and a second port name.
struct ManagerPortValue {
    DWORD inUse;
    WCHAR first[128];
    WCHAR second[128];
};
static_assert(sizeof(ManagerPortValue) == 516);

bool read_port_value(LmPrinterBinding* binding, ManagerPortValue* value)
{
    std::memset(value, 0, sizeof(*value));
    if (binding->getPrinterStatusW == nullptr) return false;
    DWORD needed = 0;
    return binding->getPrinterStatusW(binding->manager, u"Port", reinterpret_cast<LPBYTE>(value), sizeof(*value),
                                      &needed) == 0;
}

bool read_terminate(LmPrinterBinding* binding, DWORD* value)
{
    *value = 0;
    if (binding->getPrinterStatus == nullptr) return false;
    DWORD needed = 0;
    return binding->getPrinterStatus(binding->manager, "TerminateManager", reinterpret_cast<LPBYTE>(value),
                                     sizeof(*value), &needed) == 0;
}

void unload_manager(LmPrinterBinding* binding)
{
    if (binding->manager != nullptr && binding->closeManager != nullptr) binding->closeManager(binding->manager);
    binding->manager = nullptr;
    if (binding->managerModule != nullptr) FreeLibrary(static_cast<HMODULE>(binding->managerModule));
    binding->managerModule = nullptr;
}

bool load_manager(LmPrinterBinding* binding)
{
    HMODULE module = LoadLibraryW(kManagerModule);
    if (module == nullptr) return false;
    binding->managerModule = module;
    using win32::proc_as;
    binding->openManager = proc_as<decltype(binding->openManager)>(GetProcAddress(module, "OpenManagerExW"));
    binding->closeManager = proc_as<decltype(binding->closeManager)>(GetProcAddress(module, "CloseManager"));
    binding->getPrinterStatus = proc_as<LmGetPrinterStatusA>(GetProcAddress(module, "GetPrinterStatusA"));
    binding->getPrinterStatusW =
        proc_as<decltype(binding->getPrinterStatusW)>(GetProcAddress(module, "GetPrinterStatusW"));
    binding->updatePrinterStatus = proc_as<LmUpdatePrinterStatusA>(GetProcAddress(module, "UpdatePrinterStatusA"));
    binding->setNotificationEventEx =
        proc_as<decltype(binding->setNotificationEventEx)>(GetProcAddress(module, "SetNotificationEventExA"));
    binding->killNotificationEvent =
        proc_as<decltype(binding->killNotificationEvent)>(GetProcAddress(module, "KillNotificationEvent"));
    return true;
}

bool open_manager(LmPrinterBinding* binding)
{
    if (binding->openManager == nullptr) return false;
    HANDLE handle = nullptr;
    if (binding->openManager(binding->printerName, kManagerClient, kProviderMode, &handle) != 0 || handle == nullptr)
        return false;
    binding->manager = handle;
    return true;
}

// Creates the watcher stop event and starts the watcher, suspended until its id is kept.
void start_watcher(LmPrinterBinding* binding)
{
    if (binding->stopEvent == nullptr) binding->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    else ResetEvent(binding->stopEvent);
    if (binding->stopEvent == nullptr || binding->watcherThread != nullptr) return;
    DWORD id = 0;
    binding->watcherThread = CreateThread(nullptr, LM_THREAD_STACK, PrinterWatchThread, binding, CREATE_SUSPENDED, &id);
    if (binding->watcherThread == nullptr) return;
    binding->watcherThreadId = id;
    ResumeThread(binding->watcherThread);
}

void free_binding(LmPrinterBinding* binding)
{
    unload_manager(binding);
    LmFree(binding->printerName);
    LmFree(binding);
}

void append_binding(LmPortContext* port, LmPrinterBinding* binding)
{
    EnterCriticalSection(port->channel.channelLock);
    LmPrinterBinding** tail = &port->printers.bindings;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = binding;
    LeaveCriticalSection(port->channel.channelLock);
}

bool network_queue_name(LPCWSTR port) { return port != nullptr && port[0] == u'\\' && port[1] == u'\\'; }

const WCHAR kDefaultLanguageMonitor[] = u"Status Monitor Language Monitor for QUARN QX-M470";
constexpr DWORD kMonitorNameChars = 256;

// The language monitor named by the printer's driver; false when it cannot be read.
bool language_monitor_of(LPCWSTR printer, WCHAR* name, DWORD chars)
{
    name[0] = 0;
    HANDLE opened = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer), &opened, nullptr)) return false;
    DWORD needed = 0;
    GetPrinterDriverW(opened, nullptr, 3, nullptr, 0, &needed);
    auto* info = needed != 0 ? static_cast<DRIVER_INFO_3W*>(LmAlloc(needed)) : nullptr;
    const bool read = info != nullptr && GetPrinterDriverW(opened, nullptr, 3, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
                      info->pMonitorName != nullptr && lstrlenW(info->pMonitorName) < static_cast<int>(chars);
    if (read) lstrcpynW(name, info->pMonitorName, static_cast<int>(chars));
    LmFree(info);
    ClosePrinter(opened);
    return read;
}

// Another printer shares the port with the current one: the same port alone, a driver, a
// print processor and the same language monitor.
bool shares_port(LPCWSTR printer, LmPortContext* port, LPCWSTR monitor)
{
    PRINTER_INFO_2W* info = printer_info(printer);
    bool same = info != nullptr && info->pPortName != nullptr && lstrcmpW(info->pPortName, port->portName) == 0 &&
                info->pDriverName != nullptr && info->pDriverName[0] != 0 && info->pPrintProcessor != nullptr &&
                info->pPrintProcessor[0] != 0;
    LmFree(info);
    WCHAR own[kMonitorNameChars];
    return same && language_monitor_of(printer, own, kMonitorNameChars) && lstrcmpiW(own, monitor) == 0;
}

}  // namespace

bool LmManagerPortMatches(LmPortContext* port, const void* portValue)
{
    const auto* value = static_cast<const ManagerPortValue*>(portValue);
    if (value->inUse == 0) return true;
    if (!equal_ignoring_case(value->first, port->portName, lstrlenW(port->portName))) return false;
    return value->second[0] == 0;
}

bool LmManagerStillOurs(LmPortContext* port, LmPrinterBinding* binding)
{
    ManagerPortValue value;
    DWORD terminate = 0;
    const bool portRead = read_port_value(binding, &value);
    const bool terminateRead = read_terminate(binding, &terminate);
    if (terminate != 0) port->jobFlags |= LM_JOB_MANAGER_TERMINATED;
    return portRead && terminateRead && terminate == 0 && LmManagerPortMatches(port, &value);
}

BOOL IsOurPrinter(LPCWSTR printer)
{
    WCHAR driver[kDriverValueBytes / sizeof(WCHAR)];
    if (printer == nullptr || !driver_name_of(printer, driver, kDriverValueBytes / sizeof(WCHAR))) return FALSE;
    const int prefix = lstrlenW(kOwnDriverPrefix);
    const WCHAR* model = equal_ignoring_case(driver, kOwnDriverPrefix, prefix) ? driver + prefix : nullptr;
    HKEY list = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStatusMonitorPrinters, 0, KEY_READ, &list) != ERROR_SUCCESS) return FALSE;
    BOOL ours = FALSE;
    WCHAR name[256];
    for (DWORD index = 0; !ours; ++index) {
        DWORD chars = 256;
        if (RegEnumKeyExW(list, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::u16string variables = name;
        variables += u"\\Status Variables";
        HKEY sub = nullptr;
        if (RegOpenKeyExW(list, variables.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        RegCloseKey(sub);
        ours = lstrcmpiW(driver, name) == 0 || (model != nullptr && lstrcmpiW(model, name) == 0);
    }
    RegCloseKey(list);
    return ours;
}

ULONGLONG DriverModelMaskOf(LPCWSTR printer)
{
    WCHAR driver[kDriverValueBytes / sizeof(WCHAR)];
    if (printer == nullptr || !driver_name_of(printer, driver, kDriverValueBytes / sizeof(WCHAR))) return 0;
    for (const DriverModel* row = kDriverModels; row->driverName != nullptr; ++row)
        if (lstrcmpiW(row->driverName, driver) == 0) return row->mask;
    return 0;
}

void ReadDriverModelMask(LPCWSTR printer, LmPortContext* port)
{
    const ULONGLONG mask = DriverModelMaskOf(printer);
    if (mask != 0) port->status.driverModelMask = mask;
}

LmPrinterBinding* AddPrinterBinding(LPCWSTR printer, LmPortContext* port, BOOL publishAll)
{
    if (printer == nullptr || LmIsRemoteQueue(port) || (port->jobFlags & LM_JOB_MANAGER_TERMINATED) != 0)
        return nullptr;
    const ULONGLONG mask = DriverModelMaskOf(printer);
    if (mask == 0) return nullptr;
    auto* binding = static_cast<LmPrinterBinding*>(LmAlloc(sizeof(LmPrinterBinding)));
    if (binding == nullptr) return nullptr;
    binding->printerName = LmDuplicateWide(printer);
    binding->modelMask = mask;
    binding->port = port;
    if (binding->printerName == nullptr) {
        LmFree(binding);
        return nullptr;
    }
    const bool connected = IsOurPrinter(printer) && load_manager(binding) && open_manager(binding);
    if (!connected) {
        // Status then reaches only the spooler.
        unload_manager(binding);
        append_binding(port, binding);
        OpenBindingPrinter(binding);
        return binding;
    }
    if (!LmManagerStillOurs(port, binding)) {
        free_binding(binding);
        return nullptr;
    }
    append_binding(port, binding);
    OpenBindingPrinter(binding);
    if (publishAll) RepublishToBinding(port, binding);
    start_watcher(binding);
    PushPortStatus(port, binding, nullptr);
    return binding;
}

namespace {

void bind_status_manager(LmPortContext* port)
{
    LmPrinterBinding* next = nullptr;
    for (LmPrinterBinding* binding = port->printers.bindings; binding != nullptr; binding = next) {
        next = binding->next;
        if (binding->manager != nullptr) continue;
        if (binding->managerModule == nullptr) {
            if (!IsOurPrinter(binding->printerName) || !load_manager(binding)) {
                unload_manager(binding);
                continue;
            }
        }
        if (binding->getPrinterStatus == nullptr || !open_manager(binding)) continue;
        ResetErrorValues(port, false);
        ResetDeviceValues(port, false);
        if (!LmManagerStillOurs(port, binding)) {
            RemovePrinterBinding(binding, port);
            continue;
        }
        RepublishToBinding(port, binding);
        // A watcher that ended earlier is joined before the next one starts.
        if (binding->watcherThread != nullptr) {
            WaitForSingleObject(binding->watcherThread, INFINITE);
            CloseHandle(binding->watcherThread);
            binding->watcherThread = nullptr;
        }
        start_watcher(binding);
        PushPortStatusAll(port);
    }
}

void sync_bindings(LmPortContext* port)
{
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count);
    auto* printers = needed != 0 ? static_cast<PRINTER_INFO_5W*>(LmAlloc(needed)) : nullptr;
    if (printers == nullptr ||
        !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, reinterpret_cast<LPBYTE>(printers), needed, &needed, &count)) {
        LmFree(printers);
        return;
    }
    WCHAR monitor[kMonitorNameChars];
    if (port->printerName == nullptr || !language_monitor_of(port->printerName, monitor, kMonitorNameChars))
        lstrcpynW(monitor, kDefaultLanguageMonitor, kMonitorNameChars);
    // The port's current printer first, then the others on this port.
    for (int pass = 0; pass < 2; ++pass) {
        for (DWORD i = 0; i < count; ++i) {
            const PRINTER_INFO_5W& p = printers[i];
            if (p.pPrinterName == nullptr || p.pPortName == nullptr || network_queue_name(p.pPortName)) continue;
            const bool current = port->printerName != nullptr && lstrcmpiW(p.pPrinterName, port->printerName) == 0;
            if ((pass == 0) != current) continue;
            if (pass == 0 && lstrcmpW(p.pPortName, port->portName) != 0) continue;
            if (pass == 1 && !shares_port(p.pPrinterName, port, monitor)) continue;
            const bool bidi = (p.Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
            EnterCriticalSection(port->channel.channelLock);
            const bool bound = FindBindingByPrinterName(p.pPrinterName, port) != nullptr;
            LeaveCriticalSection(port->channel.channelLock);
            if (!bound && AddPrinterBinding(p.pPrinterName, port, bidi) == nullptr) continue;
            // Looked up again under the lock: its watcher may have removed the binding meanwhile.
            EnterCriticalSection(port->channel.channelLock);
            if (LmPrinterBinding* binding = FindBindingByPrinterName(p.pPrinterName, port)) {
                binding->flags = bidi ? binding->flags & ~LM_BINDING_BIDI_OFF : binding->flags | LM_BINDING_BIDI_OFF;
                binding->flags |= LM_BINDING_SEEN;
            }
            LeaveCriticalSection(port->channel.channelLock);
        }
    }
    LmFree(printers);
    for (;;) {
        LmPrinterBinding* unseen = nullptr;
        EnterCriticalSection(port->channel.channelLock);
        for (LmPrinterBinding* b = port->printers.bindings; b != nullptr && unseen == nullptr; b = b->next)
            if ((b->flags & LM_BINDING_SEEN) == 0) unseen = b;
        LeaveCriticalSection(port->channel.channelLock);
        if (unseen == nullptr) break;
        RemovePrinterBinding(unseen, port);
    }
    EnterCriticalSection(port->channel.channelLock);
    for (LmPrinterBinding* b = port->printers.bindings; b != nullptr; b = b->next) b->flags &= ~LM_BINDING_SEEN;
    const bool ownFound = port->printerName != nullptr && FindBindingByPrinterName(port->printerName, port) != nullptr;
    if (port->printers.bindings != nullptr && !ownFound) {
        WCHAR* name = LmDuplicateWide(port->printers.bindings->printerName);
        if (name != nullptr) {
            LmFree(port->printerName);
            port->printerName = name;
        }
    }
    LeaveCriticalSection(port->channel.channelLock);
}

}  // namespace

// The poller and request threads sync and connect the same port's bindings: the lock is held
// for the whole pass, so no two passes bind one printer twice, connect one binding twice or
// remove the bindings the other has just marked seen. Watchers, the poller and the closer never
// wait for a thread that holds it.
void BindStatusManager(LmPortContext* port)
{
    if (LmIsRemoteQueue(port) || (port->jobFlags & LM_JOB_MANAGER_TERMINATED) != 0) return;
    EnterCriticalSection(port->printers.bindingsLock);
    bind_status_manager(port);
    LeaveCriticalSection(port->printers.bindingsLock);
}

void SyncBindings(LmPortContext* port)
{
    if (LmIsRemoteQueue(port)) return;
    EnterCriticalSection(port->printers.bindingsLock);
    sync_bindings(port);
    LeaveCriticalSection(port->printers.bindingsLock);
}

bool LmPrinterHasWaitingJob(LmPrinterBinding* binding)
{
    if (binding->printerHandle == nullptr) return false;
    DWORD needed = 0;
    DWORD count = 0;
    EnumJobsW(binding->printerHandle, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
    if (needed == 0) return false;
    auto* jobs = static_cast<JOB_INFO_1W*>(LmAlloc(needed));
    bool waiting = false;
    if (jobs != nullptr && EnumJobsW(binding->printerHandle, 0, 0xFFFFFFFF, 1, reinterpret_cast<LPBYTE>(jobs), needed,
                                     &needed, &count)) {
        for (DWORD i = 0; i < count && !waiting; ++i) waiting = (jobs[i].Status & LmModuleState().queuedJobMask) == 0;
    }
    LmFree(jobs);
    return waiting;
}

void StopPrinterWatcher(LmPrinterBinding* binding)
{
    if (binding->watcherThread == nullptr) return;
    if (binding->stopEvent != nullptr) SetEvent(binding->stopEvent);
    if (binding->watcherThreadId != GetCurrentThreadId()) WaitForSingleObject(binding->watcherThread, INFINITE);
    CloseHandle(binding->watcherThread);
    binding->watcherThread = nullptr;
}
