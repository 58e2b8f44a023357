// demo_50_status_window: loads K604ZZZ as a status-monitor host does, publishes our printer's
// state as its language monitor would, opens the window on the user's request and draws it into
// build/<kind>/demo: the Status tab ready to print (code 31), the Status tab in its error layout
// for a paper jam at the rear door (code 12, error 077-900: the printer picture and the
// recovery text) and the Consumables tab (toner gauges and the paper source).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "outside/status_manager/status_manager.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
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
    return 0;
}
