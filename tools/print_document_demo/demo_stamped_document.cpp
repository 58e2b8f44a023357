// Demo step: two documents of two pages printed through GDI on our printer, the first with a
// turned, framed "CONFIDENTIAL" stamp, the second with a picture stamp at the top right combined
// with the page, both with header and footer lines (the user's and the document's names, the
// page number) drawn by the user-interface module's page events; the spooler host sends each job
// through the language monitor to the simulated printer, and the decoded pages are written as
// PNG files in the build's demo folder; a real PCL XL interpreter reads each spool job beside
// the printer.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
#include "driver_ui/common/testing/bmp_writer.h"
#include "outside/printer_sim/page_png.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/draw/text.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"
#include "render/testing/road_preferences.h"
#include "render/testing/road_printer.h"
#include "settings_items/item_types.h"
#include "tools/print_document_demo/demo_steps.h"

namespace {

constexpr char16_t kQueue[] = u"Colour Laser";
constexpr int kPages = 2;
// Colour, A4, one-sided; the user's and the document's names at the bottom left, the page number
// at the bottom right.
constexpr WORD kColourMode = 270, kPaperSize = 8, kDuplex = 16, kStampName = 297, kStampText = 299,
               kStampColour = 301, kStampFrame = 302, kStampPosition = 303, kStampFont = 304, kStampOverlay = 1287,
               kStampRepeat = 1288, kStampScale = 1856, kStampPicture = 1857, kItemFont = 357, kItemColour = 373;
const struct {
    WORD id;
    LONG value;
} kSettings[] = {{kColourMode, 2},  {kPaperSize, 9},          {kDuplex, 1},  {kStampRepeat, 0},
                 {kItemColour, 0x800000}, {1296, 1}, {1298, 1}, {1299, 1}, {351, 0x103}, {353, 0x103}, {354, 0x303}};
// The text stamp: 36-point bold, turned by 30 degrees, framed, in the middle of each page.
const struct {
    WORD id;
    LONG value;
} kTextStamp[] = {{kStampColour, 0x0000C0}, {kStampFrame, 1}, {kStampPosition, 0x202}};
// The picture stamp: a round seal at the top right, at 150% of its stated size, combined with
// the page beneath it.
const struct {
    WORD id;
    LONG value;
} kPictureStamp[] = {{kStampPosition, 0x301}, {kStampOverlay, 1}};
constexpr LONG kPictureScale = 1500;
constexpr LONG kSealPixels = 160, kSealPerMetre = 3780;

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

bool install(const std::string& bin)
{
    if (!render_testing::road_install_driver(bin))
        return false;
    printer_sim::store_model_queue(kQueue, u"USB001");
    return true;
}

// A seal: two blue rings round a red star of eight rays on white, as a 24-bit bitmap file.
bool write_seal(const std::string& path)
{
    bmp_testing::BmpSpec spec;
    spec.width = spec.height = kSealPixels;
    spec.x_pels_per_metre = spec.y_pels_per_metre = kSealPerMetre;
    const DWORD stride = bmp_testing::bmp_stride(kSealPixels, 24);
    spec.pixels.assign(static_cast<std::size_t>(stride) * kSealPixels, 0xFF);
    const double c = (kSealPixels - 1) / 2.0;
    for (LONG y = 0; y < kSealPixels; ++y)
        for (LONG x = 0; x < kSealPixels; ++x) {
            const double r = std::hypot(x - c, y - c) / c, a = std::atan2(y - c, x - c);
            BYTE* p = &spec.pixels[static_cast<std::size_t>(y) * stride + x * 3];  // blue, green, red
            const bool ring = (r > 0.9 && r <= 1.0) || (r > 0.78 && r <= 0.82);
            const bool star = r <= 0.3 + 0.38 * std::pow(std::fabs(std::cos(4 * a)), 4);
            if (ring)
                p[0] = 0xA0, p[1] = 0x30, p[2] = 0x10;
            else if (star)
                p[0] = 0x20, p[1] = 0x20, p[2] = 0xD0;
        }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return bmp_testing::write_file(path, bmp_testing::bmp_file_bytes(spec));
}

// Our DEVMODE as the application gets it from the user-interface module, with the document's
// settings and its stamp: the text stamp, or the picture of `picture` (a Windows path).
std::vector<BYTE> document_devmode(const char16_t* picture)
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
    const LOGFONTW item = dejavu(12, FW_NORMAL, 0);
    if (dm_SetValueV(devmode.data(), nullptr, kItemFont, VALUE_LOGFONT, sizeof item,
                     reinterpret_cast<ULONG_PTR>(&item)) != 0)
        return {};
    if (picture) {
        // The picture's file and scale belong to the extension, kept as the sheet keeps it.
        for (const auto& s : kPictureStamp)
            if (!dm_WriteNumber(s.id, devmode.data(), nullptr, s.value))
                return {};
        if (!dm_WriteText(kStampName, devmode.data(), nullptr, u"Seal") ||
            !dm_WriteText(kStampText, devmode.data(), nullptr, u"") ||
            !render_testing::road_keep_preferences(kQueue, &devmode, [&](BYTE* image) {
                return dm_WriteText(kStampPicture, image, nullptr, picture) &&
                       dm_WriteNumber(kStampScale, image, nullptr, kPictureScale);
            }))
            return {};
        return devmode;
    }
    for (const auto& s : kTextStamp)
        if (!dm_WriteNumber(s.id, devmode.data(), nullptr, s.value))
            return {};
    const LOGFONTW stamp = dejavu(36, FW_BOLD, 300);
    if (!dm_WriteText(kStampName, devmode.data(), nullptr, u"Confidential") ||
        !dm_WriteText(kStampText, devmode.data(), nullptr, u"CONFIDENTIAL") ||
        dm_SetValueV(devmode.data(), nullptr, kStampFont, VALUE_LOGFONT, sizeof stamp,
                     reinterpret_cast<ULONG_PTR>(&stamp)) != 0)
        return {};
    return devmode;
}

// The document through GDI; its spool job, or 0.
int print_document(std::vector<BYTE>& devmode, const char16_t* title)
{
    HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
    if (!dc) {
        std::printf("no device context: error %u\n", static_cast<unsigned>(GetLastError()));
        return 0;
    }
    DOCINFOW info{sizeof(DOCINFOW), title, nullptr, nullptr, 0};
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
    const std::string bin = document_demo::native_directory_of(nullptr);
    const std::string out = std::filesystem::path(bin).parent_path().string() + "/demo";
    const std::string state = win32::create_temporary_directory("demo_stamped_document");
    win32::set_user_name(u"Pat");
    win32::set_state_directory(state);
    printer_sim::Printer* printer = document_demo::start_printer(state);
    if (!printer)
        return 1;
    int failures = 0;
    if (!install(bin) || !write_seal(state + "/drives/c/pictures/seal.bmp")) {
        std::printf("cannot install our printer (error %u)\n", static_cast<unsigned>(GetLastError()));
        ++failures;
    }
    const struct {
        const char16_t* picture;
        const char16_t* title;
        const char* what;
        const char* file;
    } documents[] = {
        {nullptr, u"Quarterly report", "a turned, framed text stamp", "stamped_page_"},
        {u"c:\\pictures\\seal.bmp", u"Signed report", "a picture stamp", "picture_stamp_page_"},
    };
    int streams = 0;
    std::size_t decoded = 0;
    std::filesystem::create_directories(out);
    for (const auto& d : documents) {
        if (failures)
            break;
        std::vector<BYTE> devmode = document_devmode(d.picture);
        const int job = devmode.empty() ? 0 : print_document(devmode, d.title);
        if (job <= 0) {
            ++failures;
            break;
        }
        std::printf("%d pages printed through GDI with %s and header lines: spool job %d\n", kPages, d.what, job);
        const std::string job_file = document_demo::keep_spool_job(state, job);
        const bool sent = document_demo::send_job(bin, state, kQueue, job, printer, ++streams, 60000);
        if (!sent)
            ++failures;
        const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(printer);
        for (std::size_t i = decoded; i < pages.size(); ++i) {
            const printer_sim::DecodedPage& page = pages[i];
            const std::string file = out + "/" + d.file + std::to_string(i - decoded + 1) + ".png";
            const bool written = printer_sim::page_write_png(page, file);
            std::printf("page %d: %s, %d x %d at %.0f dpi, %s\n", page.number, page.media_name.c_str(), page.width,
                        page.height, page.x_dpi, written ? file.c_str() : "NOT WRITTEN");
            if (!written)
                ++failures;
        }
        if (pages.size() - decoded != kPages)
            ++failures;
        const std::vector<printer_sim::DecodedPage> job_pages(pages.begin() + static_cast<long>(decoded), pages.end());
        if (!document_demo::interpreter_reads(job_file, job_pages, state))
            ++failures;
        decoded = pages.size();
    }
    if (!printer_sim::page_errors(printer).empty())
        ++failures;
    printer_sim::stop(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return failures == 0 ? 0 : 1;
}
