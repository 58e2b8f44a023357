// The print road against a raster peer, as a new user would measure it: the road document's
// four pages at 600 dpi from GDI to printer data (a process that prints the document on our
// printer and ends when its spool job is whole) against Ghostscript rasterising the same
// document written as PostScript (`gs -sDEVICE=ppmraw -r600`), both on one core; pages a second
// of each by the wall clock and by processor time, the peak memory of our process against a
// limit of 64 MB, and the printer data of the text page against a limit of 1 MB. The PostScript is cairo's drawing of the document's
// reference pictures, the same coordinates the GDI calls use.
#include <cairo-ps.h>
#include <cairo.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_pairs.h"
#include "platform/gdi/printer/printing.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/last_error.h"
#include "platform/win32/state_dir.h"
#include "render/testing/road_document.h"
#include "render/testing/road_printer.h"

namespace {

constexpr char16_t kQueue[] = u"Colour Laser";
constexpr double kDotsPerInch = 600.0;
constexpr double kPointsPerInch = 72.0;
constexpr double kMemoryLimitMb = 64.0;
constexpr double kTextPageLimitBytes = 1024.0 * 1024.0;
constexpr double kGoalOfPeerPace = 0.33;
constexpr char kPeer[] = "gs";

// A queue of our model on a file port: the road to printer data ends at the spool job.
bool store_queue()
{
    spooler::PortRecord file;
    file.name = u"FILE:";
    file.monitor = u"Local Port";
    file.device_path = u"/dev/null";
    spooler::store_put_port(file);
    spooler::PrinterRecord queue;
    queue.name = kQueue;
    queue.port = u"FILE:";
    queue.driver = u"QUARN QX-M470";
    return spooler::store_put_printer(queue);
}

// Prints the document (or only its first page) on our printer; its spool job, or 0.
int print_document(bool first_page_only)
{
    const DEVMODEW portrait = render_testing::road_devmode(DMORIENT_PORTRAIT),
                   landscape = render_testing::road_devmode(DMORIENT_LANDSCAPE);
    HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, &portrait);
    if (!dc) {
        std::fprintf(stderr, "print_road_raster_bench: no printer DC (error %u)\n",
                     static_cast<unsigned>(GetLastError()));
        return 0;
    }
    int job = 0;
    std::string failed;
    if (first_page_only) {
        DOCINFOW info{sizeof(DOCINFOW), u"Text page", nullptr, nullptr, 0};
        job = StartDocW(dc, &info);
        if (job <= 0 || StartPage(dc) <= 0 || !render_testing::road_draw_page(dc, 0, nullptr, nullptr, &failed) ||
            EndPage(dc) <= 0 || EndDoc(dc) <= 0)
            job = 0;
    } else {
        job = render_testing::road_print_document(dc, &landscape, u"Print road", nullptr, &failed);
        if (!failed.empty())
            job = 0;
    }
    DeleteDC(dc);
    if (job <= 0)
        std::fprintf(stderr, "print_road_raster_bench: the document failed at %s\n", failed.c_str());
    return job;
}

// The document as PostScript: each page's reference drawing on a page of its paper, in points.
bool write_postscript(const std::string& path)
{
    const DEVMODEW portrait = render_testing::road_devmode(DMORIENT_PORTRAIT),
                   landscape = render_testing::road_devmode(DMORIENT_LANDSCAPE);
    HDC dc = CreateDCW(u"WINSPOOL", kQueue, nullptr, &portrait);
    if (!dc)
        return false;
    DOCINFOW info{sizeof(DOCINFOW), u"PostScript twin", nullptr, nullptr, 0};
    bool ok = StartDocW(dc, &info) > 0;
    const double scale = kPointsPerInch / kDotsPerInch;
    cairo_surface_t* ps = cairo_ps_surface_create(path.c_str(), GetDeviceCaps(dc, PHYSICALWIDTH) * scale,
                                                  GetDeviceCaps(dc, PHYSICALHEIGHT) * scale);
    for (int page = 0; ok && page < render_testing::kRoadPages; ++page) {
        if (page == render_testing::kRoadLandscapePage)
            ok = ResetDCW(dc, &landscape) == dc;
        ok = ok && StartPage(dc) > 0;
        if (!ok)
            break;
        cairo_ps_surface_set_size(ps, GetDeviceCaps(dc, PHYSICALWIDTH) * scale,
                                  GetDeviceCaps(dc, PHYSICALHEIGHT) * scale);
        cairo_t* cr = cairo_create(ps);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY));
        std::string failed;
        ok = render_testing::road_draw_page(dc, page, cr, nullptr, &failed);
        cairo_show_page(cr);
        cairo_destroy(cr);
        ok = EndPage(dc) > 0 && ok;
    }
    AbortDoc(dc);
    DeleteDC(dc);
    cairo_surface_finish(ps);
    ok = ok && cairo_surface_status(ps) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(ps);
    return ok;
}

struct Run {
    double seconds = -1;  // negative: it failed
    double cpu_seconds = 0;  // user and system time, which a busy machine does not stretch
    double peak_mb = 0;
};

// Runs the command line as a process of its own (on this process's one core) and waits for it.
Run run_process(const std::vector<std::string>& words, bool quiet)
{
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    Run run;
    const double start = bench_now_seconds();
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        if (quiet) {
            std::freopen("/dev/null", "w", stdout);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.seconds = bench_now_seconds() - start;
    run.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peak_mb = usage.ru_maxrss / 1024.0;
    return run;
}

bool peer_present()
{
    return std::system("gs --version > /dev/null 2>&1") == 0;
}

std::string self_path(const char* argv0)
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return argv0;
    path[n] = 0;
    return path;
}

long file_size(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The measured side: `--print STATE [--text-page]` prints into the state directory's
    // queue and exits.
    if (argc >= 3 && std::strcmp(argv[1], "--print") == 0) {
        win32::set_state_directory(argv[2]);
        const bool text_page = argc >= 4 && std::strcmp(argv[3], "--text-page") == 0;
        const int job = print_document(text_page);
        if (job <= 0)
            return 1;
        std::printf("%d\n", job);
        return 0;
    }

    if (!bench_pin_to_one_core())
        std::fprintf(stderr, "print_road_raster_bench: cannot keep to one core; measured on all\n");
    const std::string state = win32::create_temporary_directory("print_road_raster_bench");
    win32::set_state_directory(state);
    int status = 0;
    if (!store_queue() || !render_testing::road_install_driver(BENCH_BIN_DIR)) {
        std::fprintf(stderr, "print_road_raster_bench: our printer cannot be installed\n");
        status = 1;
    }
    const std::string postscript = state + "/road.ps";
    if (status == 0 && !write_postscript(postscript)) {
        std::fprintf(stderr, "print_road_raster_bench: the document cannot be written as PostScript\n");
        status = 1;
    }
    const std::string self = self_path(argv[0]);
    const std::vector<std::string> ours{self, "--print", state};
    const std::vector<std::string> peer{kPeer,   "-q",        "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ppmraw",
                                        "-r600", "-dNumRenderingThreads=1", "-o",     "/dev/null", postscript};
    const bool with_peer = status == 0 && peer_present();
    if (status == 0 && !with_peer)
        std::fprintf(stderr, "print_road_raster_bench: no Ghostscript (gs) here; the peer pair is left out\n");

    // The text page alone: its spool job's bytes.
    long text_bytes = -1;
    if (status == 0) {
        const Run text = run_process({self, "--print", state, "--text-page"}, true);
        if (text.seconds < 0) {
            status = 1;
        } else {
            std::vector<spooler::JobRecord> jobs = spooler::store_jobs(kQueue);
            if (!jobs.empty())
                text_bytes = file_size(spooler::store_spool_file(jobs.back().id));
            for (const spooler::JobRecord& job : jobs)
                spooler::store_delete_job(kQueue, job.id);
        }
    }

    std::vector<double> our_rates, peer_rates, our_peaks, peer_peaks, our_cpu, peer_cpu;
    const int repetitions = bench_repetitions(7);
    // The first run of each side warms the caches; it is not counted.
    for (int k = 0; k <= repetitions && status == 0; ++k) {
        const Run o = run_process(ours, true);
        if (o.seconds < 0) {
            std::fprintf(stderr, "print_road_raster_bench: our document %d was not printed\n", k + 1);
            status = 1;
            break;
        }
        for (const spooler::JobRecord& job : spooler::store_jobs(kQueue))
            spooler::store_delete_job(kQueue, job.id);
        Run p;
        if (with_peer) {
            p = run_process(peer, true);
            if (p.seconds < 0) {
                std::fprintf(stderr, "print_road_raster_bench: gs failed on the document\n");
                status = 1;
                break;
            }
        }
        if (k == 0)
            continue;
        our_rates.push_back(render_testing::kRoadPages / o.seconds);
        our_peaks.push_back(o.peak_mb);
        our_cpu.push_back(o.cpu_seconds);
        if (with_peer) {
            peer_rates.push_back(render_testing::kRoadPages / p.seconds);
            peer_peaks.push_back(p.peak_mb);
            peer_cpu.push_back(p.cpu_seconds);
        }
    }

    if (status == 0) {
        std::printf("%d pages at 600 dpi, one core: ours %.2f pages/s (peak %.1f MB, %.3f s of processor time), "
                    "gs ppmraw %.2f pages/s (peak %.1f MB, %.3f s of processor time); the text page's printer data "
                    "%ld bytes\n",
                    render_testing::kRoadPages, bench_median(our_rates), bench_median(our_peaks), bench_median(our_cpu),
                    bench_median(peer_rates), bench_median(peer_peaks), bench_median(peer_cpu), text_bytes);
        const std::string our_command = bench_shell_quote(self);
        // One pace pair against Ghostscript, by the wall clock and by processor time: on a
        // machine other work keeps busy, the wall clock of both sides stretches by whatever
        // else ran on their core.
        auto print_pace_pair = [&](const char* name, double ours, double peer) {
            BenchPair pair;
            pair.name = name;
            pair.unit = "pages/s";
            pair.ours = ours;
            pair.peer = peer;
            char goal[16];
            std::snprintf(goal, sizeof goal, ">=%.2f", kGoalOfPeerPace);
            pair.goal = goal;
            pair.ours_command = our_command;
            pair.peer_command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r600 -dNumRenderingThreads=1 "
                                "-o /dev/null road.ps";
            bench_print_pair(pair);
        };
        if (with_peer) {
            print_pace_pair("print_road.vs_raster_peer", bench_median(our_rates), bench_median(peer_rates));
            print_pace_pair("print_road.vs_raster_peer.processor", render_testing::kRoadPages / bench_median(our_cpu),
                            render_testing::kRoadPages / bench_median(peer_cpu));
        }
        BenchPair memory;
        memory.name = "print_road.vs_raster_peer.peak_memory";
        memory.unit = "MB";
        memory.ours = bench_median(our_peaks);
        memory.peer = kMemoryLimitMb;
        memory.goal = "<=1.0";
        memory.ours_command = our_command;
        memory.peer_command = "-";
        bench_print_pair(memory);
        BenchPair text;
        text.name = "print_road.text_page_bytes";
        text.unit = "bytes";
        text.ours = static_cast<double>(text_bytes);
        text.peer = kTextPageLimitBytes;
        text.goal = "<=1.0";
        text.ours_command = our_command;
        text.peer_command = "-";
        bench_print_pair(text);
    }
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return status;
}
