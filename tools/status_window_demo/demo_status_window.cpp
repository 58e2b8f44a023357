// demo_50_status_window: loads K604ZZZ as a status-monitor host does, publishes our printer's
// state as its language monitor would, opens the window on the user's request and draws it into
// build/<kind>/demo: the Status tab ready to print (code 31), the Status tab in its error layout
// for a paper jam at the rear door (code 12, error 077-900: the printer picture and the
// recovery text) and the Consumables tab (toner gauges and the paper source). Then the live
// road, each part a process: the spooler service over the USB-style port to the simulated
// printer, and psw_host; the printer runs out of paper, a job of the user goes through, the
// user opens the window (status_window_no_paper.png), and it follows the printer once paper
// is loaded.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "outside/printer_sim/sim_ports.h"
#include "outside/status_manager/status_manager.h"
#include "outside/status_monitor_host/program_pipes.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/ui/draw_png.h"
#include "platform/ui/ui.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"

namespace {

constexpr char kPrinter[] = "Colour Laser";

std::string demo_directory()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "demo";
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));           // build/<kind>/bin
    return path.substr(0, path.rfind('/')) + "/demo";  // build/<kind>/demo
}

void pump()
{
    MSG msg;
    for (int round = 0; round < 50; ++round) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        usleep(2000);
    }
}

int fail(const char* what)
{
    std::fprintf(stderr, "demo_50_status_window: %s\n", what);
    return 1;
}

bool wait_for(const std::function<bool()>& done, int timeout_ms)
{
    for (int waited = 0; !done(); waited += 50) {
        if (waited > timeout_ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string bin_directory()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return ".";
    const std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// The live road in a fresh state directory: the window of psw_host after a job of the user
// while the printer has no paper, drawn to `png`; false with `why` set when a step failed.
bool live_road(const std::string& png, std::string* why)
{
    const std::string state = win32::create_temporary_directory("demo_status_road");
    win32::set_state_directory(state);
    const std::string bin = bin_directory();
    psw_host::Program printer, service, host;
    bool shown = false;
    std::string pictures, status, ready;
    [&] {
        unsigned tcp = 0, usb = 0;
        if (!printer.start(bin, state, {"printer_sim", "--device", "QUARN", "QX-M470", state + "/received.prn"}) ||
            std::sscanf(printer.next_line().c_str(), "tcp %u usb %u", &tcp, &usb) != 2) {
            *why = "the simulated printer did not start";
            return;
        }
        printer_sim::store_ports(tcp, usb, state + "/job.prn");
        spooler::DriverRecord driver;
        driver.name = u"QUARN QX-M470";
        if (!printer_sim::list_model_in_status_monitor() || !spooler::store_put_driver(driver)) {
            *why = "cannot set up the printer";
            return;
        }
        printer_sim::store_model_queue(u"Colour Laser", u"USB001");
        printer.say("paper_out");
        if (!service.start(bin, state, {"spooler_host", "--serve"}, state + "/service.out") ||
            !wait_for([&] { return file_text(state + "/service.out").find("serving") != std::string::npos; }, 20000)) {
            *why = "the spooler service did not start";
            return;
        }
        if (!host.start(bin, state, {"psw_host", kPrinter}) || host.next_line() != "ready 1") {
            *why = "psw_host did not start";
            return;
        }
        // The user prints while the printer has no paper.
        std::u16string name = u"Colour Laser", document = u"Quarterly Report";
        HANDLE queue = nullptr;
        if (!OpenPrinterW(name.data(), &queue, nullptr)) {
            *why = "cannot open the queue";
            return;
        }
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        StartDocPrinterW(queue, 1, reinterpret_cast<LPBYTE>(&info));
        const std::string job = "\x1b%-12345X@PJL JOB NAME=\"Quarterly Report\"\r\n" + std::string(4000, 'q');
        DWORD written = 0;
        WritePrinter(queue, const_cast<char*>(job.data()), static_cast<DWORD>(job.size()), &written);
        EndDocPrinter(queue);
        ClosePrinter(queue);
        // The job through the port, the user opens the window.
        if (!wait_for([&] { return file_text(state + "/service.out").find("job 1: ") != std::string::npos; }, 20000) ||
            host.ask("display 1") != "display 0" ||
            !wait_for([&] { return host.ask("text 201").find("024-963") != std::string::npos; }, 20000)) {
            *why = "the window did not show the printer out of paper";
            return;
        }
        if (host.ask("png " + png) != "png " + png) {
            *why = "the window could not be drawn";
            return;
        }
        pictures = host.ask("pictures");
        status = host.ask("text 201").substr(5);
        printer.say("ready");
        shown = wait_for([&] { return host.ask("text 201").find("024-963") == std::string::npos; }, 20000);
        ready = host.ask("text 201").substr(5);
        host.ask("close 1");
        if (!shown)
            *why = "the window did not follow the printer once paper was loaded";
    }();
    host.finish();
    service.finish(SIGTERM);
    printer.finish();
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    if (shown)
        std::printf("live road: service, printer and psw_host as processes; no paper, a job of the user: \"%s\" (%s,%s); "
                    "paper loaded: \"%s\"\n",
                    status.c_str(), png.c_str(), pictures.c_str(), ready.c_str());
    return shown;
}

}  // namespace

int main()
{
    const std::string dir = demo_directory();
    ::mkdir(dir.c_str(), 0755);
    const std::string state = win32::create_temporary_directory("demo_status_window");
    win32::set_state_directory(state);
    spooler::DriverRecord driver;
    driver.name = u"Colour Laser Driver";
    spooler::PrinterRecord printer;
    printer.name = u"Colour Laser";
    printer.port = u"USB001";
    printer.driver = driver.name;
    if (!spooler::store_put_driver(driver) || !spooler::store_put_printer(printer))
        return fail("cannot set up the printer");

    HMODULE manager = LoadLibraryW(u"QOTRAZ.DLL");
    HMODULE library = LoadLibraryW(u"K604ZZZ.dll");
    if (manager == nullptr || library == nullptr)
        return fail("cannot load QOTRAZ.DLL or K604ZZZ.dll");
    auto open = win32::proc_as<decltype(&OpenManagerExW)>(GetProcAddress(manager, "OpenManagerExW"));
    auto update = win32::proc_as<decltype(&UpdatePrinterStatusW)>(GetProcAddress(manager, "UpdatePrinterStatusW"));
    auto close_manager = win32::proc_as<decltype(&CloseManager)>(GetProcAddress(manager, "CloseManager"));
    using Initialize = int (*)(LPCSTR, ULONG_PTR, ULONG_PTR, HWND*, HWND*, HACCEL*, int*);
    using Display = int (*)(HWND, ULONG_PTR);
    using Destroy = int (*)(HWND);
    auto initialize = win32::proc_as<Initialize>(GetProcAddress(library, "InitializeStatusWindowEx"));
    auto display = win32::proc_as<Display>(GetProcAddress(library, "DisplayStatusWindow"));
    auto destroy = win32::proc_as<Destroy>(GetProcAddress(library, "DestroyStatusWindow"));
    if (!open || !update || !close_manager || !initialize || !display || !destroy)
        return fail("an entry point is missing");

    // What the language monitor publishes for a printer on its second connection, ready.
    HANDLE provider = nullptr;
    if (open(u"Colour Laser", u"\\\\.\\wjlmon", SM_MODE_PROVIDER, &provider) != SM_OK)
        return fail("cannot open the status manager as the monitor");
    const DWORD one = 1, none = 0;
    const DWORD words[6] = {0, 0, 0x1, 0x8, 0, 0};
    update(provider, u"UserAuthority", reinterpret_cast<const BYTE*>(&one), 4);
    update(provider, u"DualLM", reinterpret_cast<const BYTE*>(&one), 4);
    update(provider, u"PrinterExtStatus", reinterpret_cast<const BYTE*>(&none), 4);
    update(provider, u"LMStatus", reinterpret_cast<const BYTE*>(&one), 4);
    update(provider, u"CurrentStatus", reinterpret_cast<const BYTE*>(words), sizeof words);
    // Toner levels (yellow, magenta, cyan, black), black low, the multipurpose tray with paper.
    const BYTE levels[4] = {60, 40, 80, 15}, supplies[4] = {0, 0, 0, 3};
    update(provider, u"TonerRemain", levels, sizeof levels);
    update(provider, u"ErrSupplies", supplies, sizeof supplies);
    BYTE trays[4 + 12] = {1};
    const WORD tray = 2001;
    std::memcpy(trays + 4, &tray, sizeof tray);
    trays[4 + 6] = 60;
    update(provider, u"PrinterBinConfig", trays, sizeof trays);

    HWND window = nullptr, second = nullptr;
    HACCEL keys = nullptr;
    int unused = 0;
    if (initialize(kPrinter, 0, 1, &window, &second, &keys, &unused) != 0)
        return fail("the window was not made");
    display(window, 1);
    pump();
    const std::string status_png = dir + "/status_window.png";
    const std::string error_png = dir + "/status_window_error.png";
    const std::string consumables_png = dir + "/status_window_consumables.png";
    bool drawn = ui::draw_png(window, status_png);
    // A paper jam at the rear door: code 12 with the printer's error 077-900.
    const DWORD jam_words[6] = {0, 0, 0x10000, 0x8, 0, 0}, jam = 0x80, error = 77u << 16 | 900u;
    update(provider, u"ErrPaperJam", reinterpret_cast<const BYTE*>(&jam), 4);
    update(provider, u"ErrHWError", reinterpret_cast<const BYTE*>(&error), 4);
    update(provider, u"CurrentStatus", reinterpret_cast<const BYTE*>(jam_words), sizeof jam_words);
    pump();
    drawn = ui::draw_png(window, error_png) && drawn;
    // The user picks the Consumables tab.
    HWND tab = nullptr;
    EnumChildWindows(
        window,
        [](HWND w, LPARAM found) -> BOOL {
            if (GetDlgCtrlID(w) != 159)
                return TRUE;
            *reinterpret_cast<HWND*>(found) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tab));
    if (tab != nullptr) {
        SendMessageW(tab, TCM_SETCURSEL, 1, 0);
        NMHDR header{tab, 159, TCN_SELCHANGE};
        SendMessageW(GetParent(tab), WM_NOTIFY, 159, reinterpret_cast<LPARAM>(&header));
        pump();
        drawn = ui::draw_png(window, consumables_png) && drawn;
    }
    destroy(window);
    pump();
    close_manager(provider);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    if (!drawn || tab == nullptr)
        return fail("the window could not be drawn");
    std::printf("status window of \"%s\": %s (ready, code 31), %s (paper jam, code 12), %s\n", kPrinter,
                status_png.c_str(), error_png.c_str(), consumables_png.c_str());
    std::string why;
    if (!live_road(dir + "/status_window_no_paper.png", &why))
        return fail(why.c_str());
    return 0;
}
