// The steps every document demo takes: finding the build's `bin` folder, starting the simulated
// printer of our model that keeps all it receives, and sending a spool job to it.
#pragma once

#include <cstdio>
#include <string>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/win32/module.h"
#include "platform/win32/wide_string.h"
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

}  // namespace document_demo
