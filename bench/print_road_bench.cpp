// Pages a second of the whole print road on one core: the road document's four pages at 600 dpi
// drawn through GDI on our printer (the rendering and user-interface modules of the build), the
// spool job the engine writes (no page pictures), sent by the spooler host through the language
// monitor and the USB-style port to the simulated printer, timed until it has decoded the last
// page. The limit is 1 page a second, twice what a colour laser printer of this class prints.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_pairs.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "render/testing/road_document.h"
#include "render/testing/road_printer.h"

namespace {

constexpr char16_t kQueue[] = u"Colour Laser";
constexpr double kLimitPagesPerSecond = 1.0;
constexpr int kStreamTimeoutMs = 120000;

// One document printed and sent; its seconds, or a negative number when a step failed.
double print_once(const std::string& state, printer_sim::Printer* printer, int streams)
{
    const DEVMODEW portrait = render_testing::road_devmode(DMORIENT_PORTRAIT),
                   landscape = render_testing::road_devmode(DMORIENT_LANDSCAPE);
    const double start = bench_now_seconds();
    HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, &portrait);
    if (!dc) {
        std::fprintf(stderr, "print_road_bench: no printer DC (error %u)\n", static_cast<unsigned>(GetLastError()));
        return -1;
    }
    std::string failed;
    const int job = render_testing::road_print_document(dc, &landscape, u"Print road", nullptr, &failed);
    DeleteDC(dc);
    if (job <= 0 || !failed.empty()) {
        std::fprintf(stderr, "print_road_bench: the document failed at %s\n", failed.c_str());
        return -1;
    }
    if (render_testing::road_spooler_host(BENCH_BIN_DIR, state, kQueue, static_cast<unsigned long>(job)) != 0 ||
        !printer_sim::wait_streams(printer, streams, kStreamTimeoutMs)) {
        std::fprintf(stderr, "print_road_bench: the job did not reach the printer\n");
        return -1;
    }
    return bench_now_seconds() - start;
}

}  // namespace

int main(int, char** argv)
{
    if (!bench_pin_to_one_core())
        std::fprintf(stderr, "print_road_bench: cannot keep to one core; measured on all\n");
    const std::string state = win32::create_temporary_directory("print_road_bench");
    win32::set_state_directory(state);
    printer_sim::Options options;
    options.manufacturer = "QUARN";
    options.model = "QX-M470";
    options.kept_pages = 0;
    printer_sim::Printer* printer = printer_sim::start(options);
    int status = 0;
    if (!printer) {
        std::fprintf(stderr, "print_road_bench: no simulated printer\n");
        status = 1;
    } else {
        printer_sim::store_ports(printer, state + "/job.prn");
        printer_sim::store_model_queue(kQueue, u"USB001");
        if (!render_testing::road_install_driver(BENCH_BIN_DIR)) {
            std::fprintf(stderr, "print_road_bench: our printer cannot be installed\n");
            status = 1;
        }
    }
    std::vector<double> rates;
    int streams = 0;
    // The first document loads the modules and faces; it is not counted.
    const int repetitions = bench_repetitions(9);
    for (int k = 0; k <= repetitions && status == 0; ++k) {
        const double seconds = print_once(state, printer, ++streams);
        if (seconds <= 0 || printer_sim::pages_decoded(printer) != static_cast<std::size_t>(streams) * render_testing::kRoadPages ||
            !printer_sim::page_errors(printer).empty()) {
            std::fprintf(stderr, "print_road_bench: document %d was not printed whole\n", k + 1);
            status = 1;
        } else if (k > 0) {
            rates.push_back(render_testing::kRoadPages / seconds);
        }
    }
    if (status == 0) {
        std::printf("%d pages at 600 dpi from GDI to the printer's decoded pages, one core: median %.2f pages/s over "
                    "%zu documents\n",
                    render_testing::kRoadPages, bench_median(rates), rates.size());
        BenchPair pair;
        pair.name = "print_road.pages_per_second";
        pair.unit = "pages/s";
        pair.ours = bench_median(rates);
        pair.peer = kLimitPagesPerSecond;
        pair.goal = ">=1.0";
        pair.ours_command = bench_shell_quote(argv[0]);
        pair.peer_command = "-";
        bench_print_pair(pair);
    }
    if (printer)
        printer_sim::stop(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return status;
}
