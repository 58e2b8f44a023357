// A soak of many jobs as spooler hosts send them, alternately on the USB-style and the raw
// TCP port of one simulated printer: each job spooled here, then sent through the language
// monitor over the port's monitor, both loaded and the port opened for the job alone and
// closed after. What the process holds after the last job is set against what it held once
// the first jobs had loaded what stays loaded (the job store keeps its last printed jobs, so
// the first jobs grow it): descriptors, threads, resident memory and the bytes of the C heap
// in use, each a pair against that limit. A spool file or an unsent job left over, or a job
// that fails, fails the program.
//
// usage: bench_job_soak [--jobs N]   (default 1000; the limits are taken after N / 10 jobs)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_pairs.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/tests/job_soak.h"
#include "platform/win32/state_dir.h"

namespace {

constexpr std::size_t kJobBytes = 20000;

std::string job_bytes(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char c = static_cast<char>(seed >> 16);
        bytes[i] = c == '\x1b' ? '\x1c' : c;
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    int jobs = 1000;
    if (argc == 3 && std::strcmp(argv[1], "--jobs") == 0) jobs = std::atoi(argv[2]);
    if (jobs < 10) {
        std::fprintf(stderr, "usage: bench_job_soak [--jobs N], N at least 10\n");
        return 2;
    }
    const std::string state = win32::create_temporary_directory("bench_job_soak");
    win32::set_state_directory(state);
    printer_sim::Options options;
    options.kept_commands = 64;  // what the printer keeps stays small and flat
    printer_sim::Printer* printer = printer_sim::start_our_model(state + "/job.prn", options);
    if (printer == nullptr || !job_soak::short_network_polls()) {
        std::fprintf(stderr, "no simulated printer\n");
        return 1;
    }
    const std::u16string printers[] = {u"Colour Laser", u"Colour Laser TCP"};
    printer_sim::store_model_queue(printers[0], u"USB001");
    printer_sim::store_model_queue(printers[1], u"IP_127.0.0.1");

    const int warm_up = jobs / 10;
    job_soak::Held warm;
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < jobs; ++i) {
        std::string why;
        if (!job_soak::spool_and_send(printers[i % 2], job_bytes(kJobBytes, static_cast<unsigned>(i)), why)) {
            std::fprintf(stderr, "job %d: %s\n", i, why.c_str());
            ++failed;
        }
        if (i == warm_up - 1) warm = job_soak::held(printers[0]);
        if ((i + 1) % 100 == 0) {
            const job_soak::Held now = job_soak::held(printers[0]);
            std::printf("after %d jobs: %zu descriptors, %zu threads, %zu KiB resident, %zu bytes of heap in use\n",
                        i + 1, now.descriptors, now.threads, now.resident_kib, now.heap_bytes);
            std::fflush(stdout);
        }
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const job_soak::Held end = job_soak::settled(printers[0], warm);
    const std::size_t unsent = end.unsent_jobs + job_soak::held(printers[1]).unsent_jobs;
    std::printf("%d jobs in %.0f s (%.0f ms a job), %d failed; after job %d: %zu descriptors, %zu threads, "
                "%zu KiB resident, %zu bytes of heap; at the end: %zu descriptors, %zu threads, %zu KiB resident, "
                "%zu bytes of heap, %zu spool files, %zu unsent jobs\n",
                jobs, took.count() / 1000, took.count() / jobs, failed, warm_up, warm.descriptors, warm.threads,
                warm.resident_kib, warm.heap_bytes, end.descriptors, end.threads, end.resident_kib, end.heap_bytes,
                end.spool_files, unsent);
    printer_sim::stop(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);

    const std::string command = "build/dev/bench/bench_job_soak --jobs " + std::to_string(jobs);
    bench_print_pair({"job.soak.descriptors", "descriptors", static_cast<double>(end.descriptors),
                      static_cast<double>(warm.descriptors), "<=1.0", command, "-"});
    bench_print_pair({"job.soak.threads", "threads", static_cast<double>(end.threads), static_cast<double>(warm.threads),
                      "<=1.0", command, "-"});
    bench_print_pair({"job.soak.resident", "KiB", static_cast<double>(end.resident_kib),
                      static_cast<double>(warm.resident_kib), "<=1.05", command, "-"});
    bench_print_pair({"job.soak.heap", "bytes", static_cast<double>(end.heap_bytes), static_cast<double>(warm.heap_bytes),
                      "<=1.05", command, "-"});
    return failed == 0 && end.spool_files == 0 && unsent == 0 ? 0 : 1;
}
