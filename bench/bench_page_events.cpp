// The page events of dorvkziu against their limit: STARTPAGE and ENDPAGE of a page without
// marks (the page frame sent, the page-mark question answered "none") as GDI raises them to
// the module's DrvDocumentEvent, on a printer DC over the recording rendering module whose
// private escapes the test peer answers.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "driver_ui/module/testing/escape_peer.h"
#include "platform/gdi/printer/doc_event.h"
#include "platform/gdi/printer/printing.h"
#include "platform/gdi/testing/recorder.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"

namespace {

// Times what the driver module spends on the start and end events of an empty page. It first fills
// a temporary state directory with a port, a printer and a driver, then opens a document on that
// printer, looks up the module's event function and calls it directly with the printer handle the
// recording driver was given. The median cost of a page is printed as a pair against a fixed
// limit.
constexpr int kPagesPerSample = 200;
constexpr double kLimitMicroseconds = 100.0;

std::u16string windows(const std::filesystem::path& path) { return win32::windows_path(path.string()); }

}  // namespace

int main()
{
    const std::string state = win32::create_temporary_directory("bench_page_events");
    win32::set_state_directory(state);
    const std::filesystem::path bin = BENCH_BIN_DIR, drivers = std::filesystem::path(state) / "drives/c/driver";
    std::filesystem::create_directories(drivers);
    // drives/c under the state directory serves as C:, so this copy is the file that the driver
    // path below names.
    std::filesystem::copy_file(std::filesystem::path(GDI_TEST_MODULE_DIR) / "gdi_recording_driver.so",
                               drivers / "gdi_recording_driver.so");
    std::u16string name = u"QX-M470", env = u"Windows x64", driver = u"c:\\driver\\gdi_recording_driver.dll",
                   data = windows(bin / "DVC5200.DDD"), config = windows(bin / "dorvkziu.dll");
    // The record only points into the strings above, which must outlive the install call; its name
    // is also the one the printer record gives as its driver.
    DRIVER_INFO_2W info{3, name.data(), env.data(), driver.data(), data.data(), config.data()};
    spooler::PortRecord port;
    port.name = u"FILE1:";
    port.monitor = u"Local Port";
    port.device_path = win32::utf8_to_wide(state + "/port.prn");
    spooler::store_put_port(port);
    spooler::PrinterRecord printer;
    printer.name = u"Office Colour";
    printer.port = u"FILE1:";
    printer.driver = name;
    spooler::store_put_printer(printer);
    if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) {
        std::fprintf(stderr, "the driver cannot be installed\n");
        return 1;
    }
    escape_peer::Peer peer;
    escape_peer::install(peer);
    HDC dc = CreateDCW(u"WINSPOOL", u"Office Colour", nullptr, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Bench", nullptr, nullptr, 0};
    // GetModuleHandleW finds a loaded module but does not load one, so this is null unless the
    // steps above have brought dorvkziu.dll in.
    HMODULE module = GetModuleHandleW(config.c_str());
    auto event = module ? win32::proc_as<PFN_DrvDocumentEvent>(GetProcAddress(module, "DrvDocumentEvent")) : nullptr;
    if (!dc || StartDocW(dc, &doc) <= 0 || !event) {
        std::fprintf(stderr, "no document on the printer DC\n");
        return 1;
    }
    // The printer handle GDI gives the module is the DC's own, the one the driver was given.
    HANDLE handle = gdi_recorder::driver_printer();
    std::vector<double> samples;
    const int repetitions = bench_repetitions();
    for (int r = 0; r < repetitions; ++r) {
        // Emptied before the clock starts, so after the loop the log holds the escapes of the last
        // sample alone.
        peer.log.clear();
        const auto start = std::chrono::steady_clock::now();
        for (int page = 0; page < kPagesPerSample; ++page) {
            event(handle, dc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr);
            event(handle, dc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr);
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        // A sample is the mean over its pages: 12000 us for 200 pages gives 60 us, a ratio of 0.6
        // to the limit.
        samples.push_back(took.count() / kPagesPerSample);
    }
    // Read before EndDoc, so that no escape raised there is counted in; 400 entries over 200 pages
    // print as 2.
    const std::size_t escapes = peer.log.size();
    EndDoc(dc);
    DeleteDC(dc);
    escape_peer::uninstall();
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    std::printf("escapes a page: %zu\n", escapes / kPagesPerSample);
    bench_print_pair(BenchPair{"ui.page_events", "us", bench_median(samples), kLimitMicroseconds, "<=1.0",
                               "build/dev/bench/bench_page_events", "-"});
    return 0;
}
