// Sends one job through dorvkzil over the USB and the Standard TCP/IP port monitors to a
// simulated printer of our model, and shows the PJL the printer received around the job, the
// device id it reports, what the monitor answers to value requests and the status values it
// published to the status manager. The network printer's SNMP side is a loopback agent.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/byte_order.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "tools/print_job_demo/printer_agent.h"

namespace {

// A few of the values the monitor published for the printer, read as the status window reads them.
void show_published(const char* printer)
{
    // Without the manager module there is nothing to list, so the function returns quietly, and
    // the demo's exit code does not depend on it.
    HMODULE manager_module = LoadLibraryW(u"QOTRAZ.DLL");
    if (manager_module == nullptr) return;
    using Open = int (*)(LPCSTR, LPCSTR, DWORD, HANDLE*);
    using Get = int (*)(HANDLE, LPCSTR, LPBYTE, DWORD, LPDWORD);
    using Close = int (*)(HANDLE);
    // The exports are found by name and cast to the signatures spelled out above, so no compiler
    // check ties the two together: a change to the module's functions must be repeated in those
    // aliases.
    auto open = reinterpret_cast<Open>(reinterpret_cast<void*>(GetProcAddress(manager_module, "OpenManagerExA")));
    auto get = reinterpret_cast<Get>(reinterpret_cast<void*>(GetProcAddress(manager_module, "GetPrinterStatusA")));
    auto close = reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(manager_module, "CloseManager")));
    HANDLE manager = nullptr;
    // The pointers are tested before open is called, so one missing export skips the whole
    // listing. Zero means success, and close runs only for a manager that was opened.
    if (open && get && close && open(printer, "demo", 3, &manager) == 0) {
        std::printf("  status values published for \"%s\":\n", printer);
        for (const char* name : {"PrinterModel", "PrinterManufacturer", "PrinterDisplay", "IconState", "PrinterStatus",
                                 "PrinterExtStatus", "JobStatus"}) {
            BYTE value[512] = {};
            DWORD needed = 0;
            // A failed call and an empty value are shown alike. The buffer is new and zeroed for
            // each name, so nothing of the previous value can show through.
            if (get(manager, name, value, sizeof value, &needed) != 0 || needed == 0) {
                std::printf("    %-20s (not published)\n", name);
                continue;
            }
            std::printf("    %-20s", name);
            // The length test keeps the subtraction of 4 below from wrapping. A shorter
            // PrinterDisplay value falls through to the word loop, which prints nothing for 1 to 3
            // bytes.
            if (std::strcmp(name, "PrinterDisplay") == 0 && needed >= 4) {
                // A display code, then the panel text in wide characters.
                const std::u16string text =
                    load_wide_text(value + 4, std::min<std::size_t>(needed, sizeof value) - 4);
                std::printf("\"%s\"\n", win32::wide_to_utf8(text).c_str());
            } else if (std::strncmp(name, "PrinterM", 8) == 0) {
                // The precision bounds the text by its length, so the value needs no terminating
                // zero.
                std::printf("\"%.*s\"\n", static_cast<int>(needed), reinterpret_cast<char*>(value));
            } else {
                // Only whole 4-byte words are printed: with 10 bytes the loop takes offsets 0 and
                // 4 and stops at 8, because 11 is not below 10. The second test ends it at the
                // buffer's 512 bytes when the value needs more.
                for (DWORD at = 0; at + 3 < needed && at < sizeof value; at += 4) {
                    DWORD word = 0;
                    std::memcpy(&word, value + at, 4);
                    std::printf(" 0x%08X", word);
                }
                std::printf("\n");
            }
        }
        close(manager);
    }
    FreeLibrary(manager_module);
}

// Puts the language monitor over the given port monitor, sends the job through both and questions
// the monitor while the port is still open. The language monitor is borrowed and stays loaded for
// the next road, while the port monitor is loaded and unloaded here. False means that loading,
// opening or sending failed.
bool send_job(spooler::LoadedMonitor& language, const char* port_monitor, const std::u16string& port,
              const std::u16string& queue, const std::string& job)
{
    spooler::LoadedMonitor below;
    if (!spooler::monitor_load(spooler::module_directory() + "/" + port_monitor, below)) return false;
    spooler::PortStack stack;
    bool sent = false;
    if (spooler::port_stack_open(&language, below, port, queue, stack)) {
        spooler::JobRun run;
        sent = spooler::run_job(stack, queue, u"demo page", job, run) != FALSE;
        if (sent) {
            for (const char16_t* name : {u"IsWakeup", u"LM_ServiceTagStatus", u"Wake Up", u"Stop Polling"}) {
                // The call takes a writable name, so each literal is copied into a string first.
                std::u16string value = name;
                LONG answer = 0;
                DWORD size = 0;
                // The outcome is not tested; answer starts at 0, so a name for which nothing is
                // written prints 0.
                stack.calls()->pfnGetPrinterDataFromPort(stack.port, 0, value.data(), nullptr, 0,
                                                         reinterpret_cast<LPWSTR>(&answer), sizeof answer, &size);
                std::printf("  value \"%s\": %d\n", win32::wide_to_utf8(name).c_str(), static_cast<int>(answer));
            }
            BYTE id[2048];
            DWORD returned = 0;
            // This request goes by control number instead of by value name. The first two bytes of
            // the reply are not printed, so 52 returned bytes give 50 characters, and a reply of 2
            // bytes or fewer prints no line.
            if (stack.calls()->pfnGetPrinterDataFromPort(stack.port, 0x16000C, nullptr, nullptr, 0,
                                                         reinterpret_cast<LPWSTR>(id), 2047, &returned) &&
                returned > 2)
                std::printf("  device id: %.*s\n", static_cast<int>(returned - 2), reinterpret_cast<char*>(id) + 2);
        }
        // The stack was opened over the port monitor, so it is closed before that monitor is
        // unloaded.
        spooler::port_stack_close(stack);
    }
    spooler::monitor_unload(below);
    return sent;
}

}  // namespace

int main()
{
    const std::string state = win32::create_temporary_directory("demo_print_job");
    // The state directory is set before the printer, ports and queues are prepared, so that the
    // demo works in a fresh directory that it can delete at the end.
    win32::set_state_directory(state);
    printer_sim::Options options;
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    options.kept_bytes = printer_sim::kKeepAll;  // the demo shows the PJL of each job
    printer_sim::Printer* printer = printer_sim::start(options);
    if (printer == nullptr) return 1;

    printer_sim::store_ports(printer, state + "/job.prn");
    // Queues of our model with bidirectional support, the model listed by the package's status
    // monitor as the installer leaves it, so the monitor binds them and wraps their jobs.
    struct Road {
        // A file name, which send_job appends to the module directory.
        const char* port_monitor;
        const char16_t* port;
        const char16_t* queue;
    };
    const Road roads[] = {{"usbmon.so", u"USB001", u"Colour Laser"},
                          {"tcpmon.so", u"IP_127.0.0.1", u"Colour Laser (network)"}};
    // Both queues and the model's listing are in place before the language monitor is loaded and
    // the first job runs.
    for (const Road& road : roads) printer_sim::store_model_queue(road.queue, road.port);
    printer_sim::list_model_in_status_monitor();
    snmp_testing::LoopbackAgent agent;
    // The agent repeats the device id of the running printer, so the printer has to be started
    // first. A failure here is only reported and does not count towards the exit code.
    if (!print_demo::start_agent(agent, printer_sim::device_id(printer)))
        std::printf("no loopback SNMP agent (%s): the network job goes unwrapped\n", agent.error().c_str());

    spooler::LoadedMonitor language;
    if (!spooler::monitor_load(spooler::module_directory() + "/dorvkzil.so", language)) {
        std::printf("cannot load the language monitor (error %u)\n", GetLastError());
        printer_sim::stop(printer);
        return 1;
    }
    // The universal exit at the front is 9 bytes long, the escape character and the 8 characters
    // of %-12345X; the search for the job below skips exactly these with substr(9).
    const std::string job = "\x1b%-12345X@PJL JOB NAME=\"demo\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n<page data>\x1b%-12345X";
    int failures = 0;
    for (const Road& road : roads) {
        std::printf("job on %s:\n", win32::wide_to_utf8(road.port).c_str());
        // The printer keeps the bytes of all jobs, so the count taken before sending marks where
        // this road's share begins.
        const std::size_t before = printer_sim::received(printer).size();
        const bool sent = send_job(language, road.port_monitor, road.port, road.queue, job);
        // The target is the earlier total plus the job's own size, a lower bound, as the length of
        // the PJL added around it is not known here.
        printer_sim::wait_received(printer, before + job.size(), 5000);
        const std::string got = printer_sim::received(printer).substr(before);
        // The job's own bytes after its universal exit arrive whole, whatever the monitor wraps around them.
        const bool whole = got.find(job.substr(9)) != std::string::npos;
        std::printf("  %s, %zu bytes at the printer, the job %s\n", sent ? "sent" : "FAILED", got.size(),
                    whole ? "whole" : "DAMAGED");
        // A road counts once even if it was neither sent nor whole, and the next road still runs.
        if (!sent || !whole) ++failures;
        std::printf("  PJL the printer received:\n");
        std::size_t at = 0;
        while (at < got.size()) {
            const std::size_t end = got.find('\n', at);
            const std::string line = got.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Printing starts at the PJL itself, which leaves out an escape sequence before it:
            // the job's first line shows as @PJL JOB NAME="demo". The carriage return left by the
            // split at the newline is dropped as well.
            const std::size_t pjl = line.find("@PJL");
            if (pjl != std::string::npos) {
                std::string shown = line.substr(pjl);
                if (!shown.empty() && shown.back() == '\r') shown.pop_back();
                std::printf("    %s\n", shown.c_str());
            }
            // A last piece without a newline has been handled by now, and there is no further
            // position to go on from.
            if (end == std::string::npos) break;
            at = end + 1;
        }
        show_published(win32::wide_to_utf8(road.queue).c_str());
    }
    spooler::monitor_unload(language);
    agent.stop();
    printer_sim::stop(printer);
    win32::set_state_directory("");
    // The directory goes last, once the monitor is unloaded and the agent and printer have
    // stopped, because the ports' job.prn path lies inside it.
    win32::remove_directory_tree(state);
    return failures == 0 ? 0 : 1;
}
