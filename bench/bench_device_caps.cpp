// The twelve DeviceCapabilitiesW queries a print dialog makes on opening (names, numbers and
// sizes of the papers, names and values of the trays, copies, duplex, collation, colour and
// orientation), all of them together against a limit of 50 ms. Each query loads the printer's
// user-interface module, opens its model data and reads its settings afresh, as the spooler
// and the driver do.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "platform/spooler/driver_calls.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/state_dir.h"
#include "tools/device_caps_demo/our_printer.h"

namespace {

constexpr char16_t kPrinter[] = u"QX-M470 Colour Laser";
constexpr char16_t kPort[] = u"LPT1:";
constexpr double kLimitMs = 50;

int caps(WORD index, void* output)
{
    return DeviceCapabilitiesW(kPrinter, kPort, index, static_cast<LPWSTR>(output), nullptr);
}

// One dialog's opening: the counts first, then the lists in buffers of those counts.
bool open_dialog()
{
    static std::vector<BYTE> buffer(64 * 1024);
    const int papers = caps(DC_PAPERNAMES, nullptr);
    const int bins = caps(DC_BINNAMES, nullptr);
    if (papers <= 0 || bins <= 0 || static_cast<std::size_t>(papers) * CCH_PAPER_NAME * 2 > buffer.size())
        return false;
    const int answers[] = {
        caps(DC_PAPERNAMES, buffer.data()), caps(DC_PAPERS, buffer.data()), caps(DC_PAPERSIZE, buffer.data()),
        caps(DC_BINNAMES, buffer.data()),   caps(DC_BINS, buffer.data()),   caps(DC_COPIES, nullptr),
        caps(DC_DUPLEX, nullptr),           caps(DC_COLLATE, nullptr),      caps(DC_COLORDEVICE, nullptr),
        caps(DC_ORIENTATION, nullptr),
    };
    return answers[0] == papers && answers[1] == papers && answers[2] == papers && answers[3] == bins &&
           answers[4] == bins && answers[5] > 0;
}

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int, char** argv)
{
    const std::string state = win32::create_temporary_directory("bench_device_caps");
    win32::set_state_directory(state);
    int status = 0;
    if (!add_our_printer(spooler::module_directory(), kPrinter, kPort) || !open_dialog()) {
        std::fprintf(stderr, "bench_device_caps: our printer cannot be added or asked\n");
        status = 1;
    } else {
        std::vector<double> samples;
        const int repetitions = bench_repetitions(15);
        for (int k = 0; k < repetitions && status == 0; ++k) {
            const double start = now_ms();
            if (!open_dialog())
                status = 1;
            samples.push_back(now_ms() - start);
        }
        std::printf("12 queries of a print dialog: median %.2f ms over %zu openings\n", bench_median(samples),
                    samples.size());
        BenchPair pair;
        pair.name = "device_caps.print_dialog";
        pair.unit = "ms";
        pair.ours = bench_median(samples);
        pair.peer = kLimitMs;
        pair.goal = "<=1.0";
        pair.ours_command = bench_shell_quote(argv[0]);
        pair.peer_command = "-";
        if (status == 0)
            bench_print_pair(pair);
    }
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return status;
}
