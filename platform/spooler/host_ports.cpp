// Monitors loaded once per module and ports opened once per name, under one lock.
#include "platform/spooler/host_ports.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace spooler {
namespace {

// Pairs a monitor's name as the printer store gives it with the file looked for in
// module_directory().
struct MonitorModule {
    const char16_t* monitor_name;
    const char* module;
};

// The port monitor module of each monitor name the spooler knows.
static const MonitorModule kPortMonitors[] = {
    {u"TCPMON.DLL", "tcpmon.so"},
    {u"USB Monitor", "usbmon.so"},
    {u"Local Port", "localmon.so"},
};
// Also its key in HostPorts::monitors, by which host_ports_free finds it.
constexpr const char* kLanguageMonitor = "dorvkzil.so";

const char* port_monitor_module(const std::u16string& monitor)
{
    // Case does not matter: "usb monitor" finds usbmon.so as well. A name not in the table gives
    // null.
    for (const MonitorModule& m : kPortMonitors)
        if (lstrcmpiW(m.monitor_name, monitor.c_str()) == 0) return m.module;
    return nullptr;
}

struct OpenPort {
    std::u16string name;
    PortStack stack;
};

}  // namespace

// `lock` guards both containers while ports are opened; `with_language_monitor` is set before the
// object is handed out and then only read.
struct HostPorts {
    bool with_language_monitor = true;
    std::mutex lock;
    std::map<std::string, std::unique_ptr<LoadedMonitor>> monitors;  // by module file
    std::list<OpenPort> ports;                                        // entries never move
};

namespace {

// The monitor of `module`, loaded on first need; null with the last error set.
LoadedMonitor* monitor_of(HostPorts* ports, const char* module)
{
    // The caller holds the lock, so two threads cannot load the same module twice.
    auto it = ports->monitors.find(module);
    if (it != ports->monitors.end()) return it->second.get();
    auto monitor = std::make_unique<LoadedMonitor>();
    // A failed load leaves no entry, so the next request for the module tries again.
    if (!monitor_load(module_directory() + "/" + module, *monitor)) return nullptr;
    return ports->monitors.emplace(module, std::move(monitor)).first->second.get();
}

// Sets the error last, so that it is what the caller finds. The reasons passed in are string
// literals, which nobody has to free.
PortStack* refuse(const char** why, const char* reason, DWORD error)
{
    if (why != nullptr) *why = reason;
    SetLastError(error);
    return nullptr;
}

}  // namespace

HostPorts* host_ports_new(bool with_language_monitor)
{
    auto* ports = new HostPorts;
    ports->with_language_monitor = with_language_monitor;
    return ports;
}

// Takes no lock: every thread that opens ports or uses a stack must have ended before. Ports close
// first, while the code of their monitors is still loaded.
void host_ports_free(HostPorts* ports)
{
    if (ports == nullptr) return;
    for (OpenPort& port : ports->ports) port_stack_close(port.stack);
    ports->ports.clear();
    // The language monitor goes before the port monitors it stands on.
    if (auto it = ports->monitors.find(kLanguageMonitor); it != ports->monitors.end()) monitor_unload(*it->second);
    for (auto& [module, monitor] : ports->monitors) monitor_unload(*monitor);
    delete ports;
}

// The lock is held through loading and opening, so a second caller for the same port waits and
// then finds it open; a slow device holds up the other callers too.
PortStack* host_ports_open(HostPorts* ports, const std::u16string& printer_name, const char** why)
{
    std::lock_guard<std::mutex> guard(ports->lock);
    const std::optional<PrinterRecord> printer = store_find_printer(printer_name);
    if (!printer) return refuse(why, "no such printer", ERROR_INVALID_PRINTER_NAME);
    // The port decides, not the printer: if two printers are set to one port, the second gets the
    // stack that was opened under the first one's name.
    for (OpenPort& open : ports->ports)
        if (lstrcmpiW(open.name.c_str(), printer->port.c_str()) == 0) return &open.stack;
    const std::optional<PortRecord> port = store_find_port(printer->port);
    if (!port) return refuse(why, "the printer's port is unknown", ERROR_UNKNOWN_PORT);
    const char* module = port_monitor_module(port->monitor);
    if (module == nullptr) return refuse(why, "no port monitor for the port", ERROR_INVALID_PRINT_MONITOR);
    LoadedMonitor* below = monitor_of(ports, module);
    if (below == nullptr) return refuse(why, "cannot load the port monitor", GetLastError());
    LoadedMonitor* language = nullptr;
    if (ports->with_language_monitor && (language = monitor_of(ports, kLanguageMonitor)) == nullptr)
        return refuse(why, "cannot load the language monitor", GetLastError());
    OpenPort open{port->name, PortStack{}};
    // Should this fail, the monitors stay loaded for the next try and no port entry is kept.
    if (!port_stack_open(language, *below, port->name, printer->name, open.stack))
        return refuse(why, "cannot open the port", GetLastError());
    ports->ports.push_back(open);
    return &ports->ports.back().stack;
}

}  // namespace spooler
