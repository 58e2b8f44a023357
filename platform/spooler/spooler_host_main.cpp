// The spooler host: sends a file as a job of a printer through the language monitor and the
// port monitor of the printer's port, as the spooler does.
//   spooler_host [--no-language-monitor] <printer> <file> [document name]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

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

const char* port_monitor_module(const std::u16string& monitor)
{
    for (const MonitorModule& m : kPortMonitors)
        if (lstrcmpiW(m.monitor_name, monitor.c_str()) == 0) return m.module;
    return nullptr;
}

int fail(const char* what)
{
    std::fprintf(stderr, "spooler_host: %s (error %u)\n", what, GetLastError());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    bool with_language_monitor = true;
    if (argc > 1 && std::strcmp(argv[1], "--no-language-monitor") == 0) {
        with_language_monitor = false;
        ++first;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: spooler_host [--no-language-monitor] <printer> <file> [document]\n");
        return 2;
    }
    const std::u16string printer_name = win32::utf8_to_wide(argv[first]);
    std::ifstream in(argv[first + 1], std::ios::binary);
    if (!in) return fail("cannot read the job file");
    std::stringstream data;
    data << in.rdbuf();
    const std::u16string document = win32::utf8_to_wide(argc - first > 2 ? argv[first + 2] : argv[first + 1]);

    std::optional<spooler::PrinterRecord> printer = spooler::store_find_printer(printer_name);
    if (!printer) return fail("no such printer");
    std::optional<spooler::PortRecord> port = spooler::store_find_port(printer->port);
    if (!port) return fail("the printer's port is unknown");
    const char* module = port_monitor_module(port->monitor);
    if (module == nullptr) return fail("no port monitor for the port");

    const std::string dir = spooler::module_directory();
    spooler::LoadedMonitor below;
    if (!spooler::monitor_load(dir + "/" + module, below)) return fail("cannot load the port monitor");
    spooler::LoadedMonitor language;
    if (with_language_monitor && !spooler::monitor_load(dir + "/dorvkzil.so", language))
        return fail("cannot load the language monitor");
    spooler::PortStack stack;
    if (!spooler::port_stack_open(with_language_monitor ? &language : nullptr, below, port->name, printer->name, stack))
        return fail("cannot open the port");
    spooler::JobRun run;
    const BOOL sent = spooler::run_job(stack, printer->name, document, data.str(), run);
    const DWORD error = GetLastError();
    spooler::port_stack_close(stack);
    if (with_language_monitor) spooler::monitor_unload(language);
    spooler::monitor_unload(below);
    if (!sent) {
        SetLastError(error);
        return fail("the job failed");
    }
    std::printf("job %u: %zu bytes sent to %s\n", run.job_id, data.str().size(), win32::wide_to_utf8(port->name).c_str());
    return 0;
}
