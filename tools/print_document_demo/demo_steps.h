// The steps every document demo takes: finding the build's `bin` folder, starting the simulated
// printer of our model that keeps all it receives, sending a spool job to it, and reading the
// same job with a real PCL XL interpreter.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/job_store.h"
#include "platform/win32/module.h"
#include "platform/win32/wide_string.h"
#include "render/testing/pclxl_interpreter.h"
#include "render/testing/road_printer.h"

namespace document_demo {

// The folder of the module (null: the program) as a native path.
inline std::string native_directory_of(HMODULE module)
{
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    std::string native = win32::native_path(std::u16string_view(path, n));
    return native.substr(0, native.find_last_of('/'));
}

// The simulated printer, every byte and decoded page kept, its ports stored with the file port
// writing into `state`; null when it does not start.
inline printer_sim::Printer* start_printer(const std::string& state)
{
    printer_sim::Options options;
    options.kept_bytes = printer_sim::kKeepAll;
    options.kept_pages = printer_sim::kKeepAll;
    return printer_sim::start_our_model(state + "/job.prn", options);
}

// The job sent by the spooler host through the queue's port and the language monitor, until the
// printer has had `streams` streams; the outcome printed after `indent`. False when it failed.
inline bool send_job(const std::string& bin, const std::string& state, const std::u16string& queue, int job,
                     printer_sim::Printer* printer, int streams, int timeout_ms, const char* indent = "")
{
    const bool sent = render_testing::road_spooler_host(bin, state, queue, static_cast<unsigned long>(job)) == 0 &&
                      printer_sim::wait_streams(printer, streams, timeout_ms);
    std::printf("%ssent by the spooler host through the language monitor: %s\n", indent, sent ? "done" : "FAILED");
    return sent;
}

// A copy of spool job `job` in `state`, taken before the job is sent; empty when there is none.
inline std::string keep_spool_job(const std::string& state, int job)
{
    const std::string copy = state + "/job-" + std::to_string(job) + ".prn";
    std::error_code failed;
    std::filesystem::copy_file(spooler::store_spool_file(static_cast<DWORD>(job)), copy,
                               std::filesystem::copy_options::overwrite_existing, failed);
    return failed ? std::string() : copy;
}

// The kept job read by the real PCL XL interpreter at the printer's resolution and its pages
// compared with those the printer decoded from it; what it found printed after `indent`. False
// when they do not agree; where there is no interpreter that is said and the answer is true.
inline bool interpreter_reads(const std::string& job_file, const std::vector<printer_sim::DecodedPage>& pages,
                              const std::string& state, const char* indent = "")
{
    if (job_file.empty()) {
        std::printf("%sthe spool job was not kept for the PCL XL interpreter\n", indent);
        return false;
    }
    const int dpi = pages.empty() ? 600 : static_cast<int>(pages.front().x_dpi);
    const render_testing::JobReading reading = render_testing::read_job_with_interpreter(job_file, dpi, pages, state);
    std::printf("%s%s\n", indent, reading.summary.c_str());
    for (const std::string& fault : reading.faults)
        std::printf("%s  %s\n", indent, fault.c_str());
    return reading.skipped || reading.agreed;
}

}  // namespace document_demo
