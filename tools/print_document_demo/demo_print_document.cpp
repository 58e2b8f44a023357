// Demo step: our printer installed on the USB-style port of a simulated printer, a document of
// three pages printed through GDI two to a sheet side with frames round them, the spool job
// sent by the spooler host (a process of its own) through the language monitor, and the sheet
// sides the printer decoded written as PNG files in the build's demo folder.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_core/settings/dm_settings.h"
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
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr char16_t kQueue[] = u"Colour Laser";
constexpr int kPages = 3;
// The settings the document asks for: colour (the user-interface module's DEVMODE asks for
// automatic colour, decided from recorded pages, which the rendering module does not compose
// yet), A4, two pages a side with frames, one-sided.
constexpr WORD kColourMode = 270, kPagesPerSheet = 295, kPageFrames = 1337, kPaperSize = 8, kDuplex = 16;
const struct {
    WORD id;
    LONG value;
} kSettings[] = {{kColourMode, 2}, {kPaperSize, 9}, {kPagesPerSheet, 2}, {kPageFrames, 1}, {kDuplex, 1}};

std::string native_directory_of(HMODULE module)
{
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    std::string native = win32::native_path(std::u16string_view(path, n));
    return native.substr(0, native.find_last_of('/'));
}

bool install(const std::string& bin)
{
    std::u16string name = u"QUARN QX-M470", env = u"Windows x64", driver = win32::windows_path(bin + "/dorvkzim.so"),
                   data = win32::windows_path(bin + "/DVC5200.DDD"), config = win32::windows_path(bin + "/dorvkziu.so");
    DRIVER_INFO_2W info{3, name.data(), env.data(), driver.data(), data.data(), config.data()};
    if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)))
        return false;
    printer_sim::store_model_queue(kQueue, u"USB001");
    return printer_sim::list_model_in_status_monitor();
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
    DOCINFOW info{sizeof(DOCINFOW), u"Demo document", nullptr, nullptr, 0};
    int job = StartDocW(dc, &info);
    for (int i = 0; job > 0 && i < kPages; ++i)
        if (StartPage(dc) <= 0 || EndPage(dc) <= 0)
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
    const std::string state = win32::create_temporary_directory("demo_print_document");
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
        std::printf("%d pages printed through GDI, two to a side with frames: spool job %d\n", kPages, job);
        const std::string command = "PACKAGE_STATE_DIR=" + state + " " + bin + "/spooler_host --job '" +
                                    win32::wide_to_utf8(kQueue) + "' " + std::to_string(job) + " > " + state +
                                    "/host.out 2>&1";
        const int status = std::system(command.c_str());
        const bool sent = WIFEXITED(status) && WEXITSTATUS(status) == 0 && printer_sim::wait_streams(printer, 1, 60000);
        std::printf("sent by the spooler host through the language monitor: %s\n", sent ? "done" : "FAILED");
        if (!sent)
            ++failures;
        std::printf("PJL the printer received:\n");
        for (const std::string& line : printer_sim::pjl_commands(printer))
            std::printf("  %s\n", line.c_str());
        std::filesystem::create_directories(out);
        for (const printer_sim::DecodedPage& page : printer_sim::pages(printer)) {
            const std::string file = out + "/document_side_" + std::to_string(page.number) + ".png";
            const bool written = printer_sim::page_write_png(page, file);
            std::printf("sheet side %d: %s, %d x %d at %.0f dpi, %s\n", page.number, page.media_name.c_str(), page.width,
                        page.height, page.x_dpi, written ? file.c_str() : "NOT WRITTEN");
            if (!written)
                ++failures;
        }
        if (printer_sim::pages_decoded(printer) != 2 || !printer_sim::page_errors(printer).empty())
            ++failures;
    } else {
        ++failures;
    }
    printer_sim::stop(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return failures == 0 ? 0 : 1;
}
