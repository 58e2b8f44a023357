// Demo step: our printer installed on a fresh state directory with the rendering module of the
// build (the document events answered by the user-interface module's stand-in), a device
// context made through GDI for A4 in each orientation, and what GetDeviceCaps and the device
// surface say of the page.
#include <cstdio>
#include <string>

#include "platform/gdi/gdi_inspect.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/devmode.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Registers a printer driver and a queue in a temporary state directory, then opens a device
// context for A4 portrait and A4 landscape and prints the capabilities and surface of each. main
// builds the driver paths from module directories, and show carries one orientation from DEVMODE
// to DeleteDC. The state directory has to be set before the driver and queue are stored, and the
// device context is then opened by the queue's name.
struct Cap {
    const char* name;
    int index;
    bool mask = false;  // shown in hexadecimal
};

const Cap kCaps[] = {
    {"TECHNOLOGY", TECHNOLOGY},         {"LOGPIXELSX", LOGPIXELSX},       {"LOGPIXELSY", LOGPIXELSY},
    {"HORZRES", HORZRES},               {"VERTRES", VERTRES},             {"HORZSIZE (mm)", HORZSIZE},
    {"VERTSIZE (mm)", VERTSIZE},        {"PHYSICALWIDTH", PHYSICALWIDTH}, {"PHYSICALHEIGHT", PHYSICALHEIGHT},
    {"PHYSICALOFFSETX", PHYSICALOFFSETX}, {"PHYSICALOFFSETY", PHYSICALOFFSETY}, {"BITSPIXEL", BITSPIXEL},
    {"NUMCOLORS", NUMCOLORS},           {"ASPECTXY", ASPECTXY},           {"TEXTCAPS", TEXTCAPS, true},
};

// A null module means the running program. The returned length n bounds the view, and the cut at
// the last slash drops the file name: /b/bin/demo gives /b/bin.
std::string native_directory_of(HMODULE module)
{
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    std::string native = win32::native_path(std::u16string_view(path, n));
    return native.substr(0, native.find_last_of('/'));
}

bool show(const char16_t* printer, short orientation, const char* title)
{
    // Zeroed first, so members not flagged in dmFields hold no stray values; dmFields tells the
    // driver which members the caller has set. Paper size 9 is DMPAPER_A4.
    DEVMODEW asked{};
    asked.dmSize = sizeof asked;
    asked.dmSpecVersion = DM_SPECVERSION;
    asked.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    asked.dmPaperSize = 9;
    asked.dmOrientation = orientation;
    HDC dc = CreateDCW(u"WINSPOOL", printer, nullptr, &asked);
    if (!dc) {
        std::fprintf(stderr, "no device context of %s: error %u\n", win32::wide_to_utf8(printer).c_str(),
                     static_cast<unsigned>(GetLastError()));
        return false;
    }
    std::printf("A4 %s:\n", title);
    // Both formats take one int, so the mask flag changes only how the number is written.
    for (const Cap& c : kCaps)
        std::printf(c.mask ? "  %-16s 0x%X\n" : "  %-16s %d\n", c.name, GetDeviceCaps(dc, c.index));
    gdi::PrinterSurfaceView surface;
    // A surface that cannot be viewed only leaves this line out; the result stays true.
    if (gdi::view_printer_surface(dc, &surface))
        std::printf("  surface          %d x %d pixels, 24-bit, hooks 0x%04X\n", static_cast<int>(surface.size.cx),
                    static_cast<int>(surface.size.cy), static_cast<unsigned>(surface.hooks));
    DeleteDC(dc);
    return true;
}

}  // namespace

int main()
{
    const std::string state = win32::create_temporary_directory("demo_render_caps");
    win32::set_state_directory(state);
    // The driver directory is the build's bin directory, where this program lies.
    const std::string bin = native_directory_of(nullptr);
    // Named, writable strings, because DRIVER_INFO_2W holds non-const pointers into them; they
    // must outlive the AddPrinterDriverW call.
    std::u16string name = u"QX-M470 Colour Laser", env = u"Windows x64",
                   driver = win32::windows_path(bin + "/dorvkzim.so"), data = win32::windows_path(bin + "/DVC5200.DDD"),
                   config = win32::windows_path(std::string(RENDER_TEST_MODULE_DIR) + "/render_doc_events.so");
    DRIVER_INFO_2W info{3, name.data(), env.data(), driver.data(), data.data(), config.data()};
    bool ok = AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) != FALSE;
    spooler::PrinterRecord printer;
    printer.name = u"Office Colour";
    printer.driver = name;
    printer.port = u"LPT1:";
    if (ok)
        spooler::store_put_printer(printer);
    if (ok)
        std::printf("Office Colour (QX-M470 Colour Laser), through GDI and dorvkzim:\n");
    // Landscape is tried only after portrait succeeded, and neither if the driver was not added.
    ok = ok && show(printer.name.c_str(), DMORIENT_PORTRAIT, "portrait") &&
         show(printer.name.c_str(), DMORIENT_LANDSCAPE, "landscape");
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return ok ? 0 : 1;
}
