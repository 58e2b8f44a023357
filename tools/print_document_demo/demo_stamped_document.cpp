// Demo step: a two-page document printed through GDI on our printer with a turned, framed
// "CONFIDENTIAL" stamp and header and footer lines (the user's and the document's names, the page
// number) drawn by the user-interface module's page events; the spooler host sends the job
// through the language monitor to the simulated printer, and the decoded pages are written as PNG
// files in the build's demo folder.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "settings_items/item_types.h"
#include "outside/printer_sim/page_png.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/system_info.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "render/testing/road_printer.h"

namespace {

constexpr char16_t kQueue[] = u"Colour Laser";
constexpr int kPages = 2;
// Colour, A4, one-sided; a 36-point bold stamp turned by 30 degrees in the middle of each page,
// framed; the user's and the document's names at the bottom left, the page number at the bottom
// right.
constexpr WORD kColourMode = 270, kPaperSize = 8, kDuplex = 16, kStampName = 297, kStampText = 299,
               kStampColour = 301, kStampFrame = 302, kStampPosition = 303, kStampFont = 304, kStampRepeat = 1288,
               kItemFont = 357, kItemColour = 373;
const struct {
    WORD id;
    LONG value;
} kSettings[] = {{kColourMode, 2},        {kPaperSize, 9},      {kDuplex, 1},
                 {kStampColour, 0x0000C0}, {kStampFrame, 1},     {kStampRepeat, 0},
                 {kStampPosition, 0x202},  {kItemColour, 0x800000},
                 {1296, 1},                {1298, 1},            {1299, 1},
                 {351, 0x103},             {353, 0x103},         {354, 0x303}};

LOGFONTW dejavu(LONG points, LONG weight, LONG escapement)
{
    LOGFONTW f{};
    f.lfHeight = points;
    f.lfWeight = weight;
    f.lfEscapement = escapement;
    const char16_t face[] = u"DejaVu Sans";
    std::copy(std::begin(face), std::end(face), f.lfFaceName);
    return f;
}

std::string native_directory_of(HMODULE module)
{
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    std::string native = win32::native_path(std::u16string_view(path, n));
    return native.substr(0, native.find_last_of('/'));
}

bool install(const std::string& bin)
{
    if (!render_testing::road_install_driver(bin))
        return false;
    printer_sim::store_model_queue(kQueue, u"USB001");
    return true;
}

// Our DEVMODE as the application gets it from the user-interface module, with the document's
// settings.
std::vector<BYTE> document_devmode()
{
    std::u16string name = kQueue;
    const LONG size = DocumentPropertiesW(nullptr, nullptr, name.data(), nullptr, nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<BYTE> devmode(static_cast<std::size_t>(size));
    if (DocumentPropertiesW(nullptr, nullptr, name.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                            DM_OUT_BUFFER) != IDOK)
        return {};
    for (const auto& s : kSettings)
        if (!dm_WriteNumber(s.id, devmode.data(), nullptr, s.value))
            return {};
    const LOGFONTW stamp = dejavu(36, FW_BOLD, 300), item = dejavu(12, FW_NORMAL, 0);
    if (!dm_WriteText(kStampName, devmode.data(), nullptr, u"Confidential") ||
        !dm_WriteText(kStampText, devmode.data(), nullptr, u"CONFIDENTIAL") ||
        dm_SetValueV(devmode.data(), nullptr, kStampFont, VALUE_LOGFONT, sizeof stamp,
                     reinterpret_cast<ULONG_PTR>(&stamp)) != 0 ||
        dm_SetValueV(devmode.data(), nullptr, kItemFont, VALUE_LOGFONT, sizeof item,
                     reinterpret_cast<ULONG_PTR>(&item)) != 0)
        return {};
    return devmode;
}

// The document through GDI; its spool job, or 0.
int print_document(std::vector<BYTE>& devmode)
{
    HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
    if (!dc) {
        std::printf("no device context: error %u\n", static_cast<unsigned>(GetLastError()));
        return 0;
    }
    DOCINFOW info{sizeof(DOCINFOW), u"Quarterly report", nullptr, nullptr, 0};
    int job = StartDocW(dc, &info);
    // A bar at the top of each page: the document's own drawing beside the marks.
    for (int i = 0; job > 0 && i < kPages; ++i)
        if (StartPage(dc) <= 0 || !PatBlt(dc, 0, 0, 1200, 40, BLACKNESS) || EndPage(dc) <= 0)
            job = 0;
    if (job > 0 && EndDoc(dc) <= 0)
        job = 0;
    if (job <= 0)
        std::printf("the document failed: error %u\n", static_cast<unsigned>(GetLastError()));
    DeleteDC(dc);
    return job > 0 ? job : 0;
}

}  // namespace

int main()
{
    const std::string bin = native_directory_of(nullptr);
    const std::string out = std::filesystem::path(bin).parent_path().string() + "/demo";
    const std::string state = win32::create_temporary_directory("demo_stamped_document");
    win32::set_user_name(u"Pat");
    win32::set_state_directory(state);
    printer_sim::Options options;
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    options.kept_bytes = printer_sim::kKeepAll;
    options.kept_pages = printer_sim::kKeepAll;
    printer_sim::Printer* printer = printer_sim::start(options);
    if (!printer)
        return 1;
    printer_sim::store_ports(printer, state + "/job.prn");
    int failures = 0;
    std::vector<BYTE> devmode;
    if (!install(bin) || (devmode = document_devmode()).empty()) {
        std::printf("cannot install our printer (error %u)\n", static_cast<unsigned>(GetLastError()));
        ++failures;
    }
    const int job = failures ? 0 : print_document(devmode);
    if (job > 0) {
        std::printf("%d pages printed through GDI with a stamp and header lines: spool job %d\n", kPages, job);
        const bool sent = render_testing::road_spooler_host(bin, state, kQueue, static_cast<unsigned long>(job)) == 0 &&
                          printer_sim::wait_streams(printer, 1, 60000);
        std::printf("sent by the spooler host through the language monitor: %s\n", sent ? "done" : "FAILED");
        if (!sent)
            ++failures;
        std::filesystem::create_directories(out);
        for (const printer_sim::DecodedPage& page : printer_sim::pages(printer)) {
            const std::string file = out + "/stamped_page_" + std::to_string(page.number) + ".png";
            const bool written = printer_sim::page_write_png(page, file);
            std::printf("page %d: %s, %d x %d at %.0f dpi, %s\n", page.number, page.media_name.c_str(), page.width,
                        page.height, page.x_dpi, written ? file.c_str() : "NOT WRITTEN");
            if (!written)
                ++failures;
        }
        if (printer_sim::pages_decoded(printer) != kPages || !printer_sim::page_errors(printer).empty())
            ++failures;
    } else {
        ++failures;
    }
    printer_sim::stop(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return failures == 0 ? 0 : 1;
}
