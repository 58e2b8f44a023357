// Sends one job through dorvkzil over the USB and the Standard TCP/IP port monitors to a
// simulated printer of our model, and shows the PJL the printer received around the job, the
// device id it reports and what the monitor answers to value requests.
#include <cstdio>
#include <string>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

bool send_job(spooler::LoadedMonitor& language, const char* port_monitor, const std::u16string& port,
              const std::string& job)
{
    spooler::LoadedMonitor below;
    if (!spooler::monitor_load(spooler::module_directory() + "/" + port_monitor, below)) return false;
    spooler::PortStack stack;
    bool sent = false;
    if (spooler::port_stack_open(&language, below, port, u"Colour Laser", stack)) {
        spooler::JobRun run;
        sent = spooler::run_job(stack, u"Colour Laser", u"demo page", job, run) != FALSE;
        if (sent) {
            for (const char16_t* name : {u"IsWakeup", u"LM_ServiceTagStatus", u"Wake Up", u"Stop Polling"}) {
                std::u16string value = name;
                LONG answer = 0;
                DWORD size = 0;
                stack.calls()->pfnGetPrinterDataFromPort(stack.port, 0, value.data(), nullptr, 0,
                                                         reinterpret_cast<LPWSTR>(&answer), sizeof answer, &size);
                std::printf("  value \"%s\": %d\n", win32::wide_to_utf8(name).c_str(), static_cast<int>(answer));
            }
            BYTE id[2048];
            DWORD returned = 0;
            if (stack.calls()->pfnGetPrinterDataFromPort(stack.port, 0x16000C, nullptr, nullptr, 0,
                                                         reinterpret_cast<LPWSTR>(id), 2047, &returned) &&
                returned > 2)
                std::printf("  device id: %.*s\n", static_cast<int>(returned - 2), reinterpret_cast<char*>(id) + 2);
        }
        spooler::port_stack_close(stack);
    }
    spooler::monitor_unload(below);
    return sent;
}

}  // namespace

int main()
{
    const std::string state = win32::create_temporary_directory("demo_print_job");
    win32::set_state_directory(state);
    printer_sim::Options options;
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    printer_sim::Printer* printer = printer_sim::start(options);
    if (printer == nullptr) return 1;

    printer_sim::store_ports(printer, state + "/job.prn");
    // A queue of our model with bidirectional support, listed by the package's status monitor
    // as the installer leaves it, so the monitor binds it and wraps its jobs.
    spooler::PrinterRecord queue;
    queue.name = u"Colour Laser";
    queue.port = u"USB001";
    queue.driver = u"QUARN QX-M470";
    queue.attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    spooler::store_put_printer(queue);
    HKEY listed = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers\\QX-M470\\Status Variables", 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &listed, nullptr) == ERROR_SUCCESS)
        RegCloseKey(listed);

    spooler::LoadedMonitor language;
    if (!spooler::monitor_load(spooler::module_directory() + "/dorvkzil.so", language)) {
        std::printf("cannot load the language monitor (error %u)\n", GetLastError());
        printer_sim::stop(printer);
        return 1;
    }
    const std::string job = "\x1b%-12345X@PJL JOB NAME=\"demo\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n<page data>\x1b%-12345X";
    int failures = 0;
    struct Road {
        const char* port_monitor;
        const char16_t* port;
    };
    for (const Road& road : {Road{"usbmon.so", u"USB001"}, Road{"tcpmon.so", u"IP_127.0.0.1"}}) {
        std::printf("job on %s:\n", win32::wide_to_utf8(road.port).c_str());
        const std::size_t before = printer_sim::received(printer).size();
        const bool sent = send_job(language, road.port_monitor, road.port, job);
        printer_sim::wait_received(printer, before + job.size(), 5000);
        const std::string got = printer_sim::received(printer).substr(before);
        // The job's own bytes after its universal exit arrive whole, whatever the monitor wraps around them.
        const bool whole = got.find(job.substr(9)) != std::string::npos;
        std::printf("  %s, %zu bytes at the printer, the job %s\n", sent ? "sent" : "FAILED", got.size(),
                    whole ? "whole" : "DAMAGED");
        if (!sent || !whole) ++failures;
        std::printf("  PJL the printer received:\n");
        std::size_t at = 0;
        while (at < got.size()) {
            const std::size_t end = got.find('\n', at);
            const std::string line = got.substr(at, end == std::string::npos ? std::string::npos : end - at);
            const std::size_t pjl = line.find("@PJL");
            if (pjl != std::string::npos) {
                std::string shown = line.substr(pjl);
                if (!shown.empty() && shown.back() == '\r') shown.pop_back();
                std::printf("    %s\n", shown.c_str());
            }
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    spooler::monitor_unload(language);
    printer_sim::stop(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return failures == 0 ? 0 : 1;
}
