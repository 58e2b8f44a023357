// Demo step: our printer installed on a simulated printer, once on its USB-style port and once on
// its standard TCP/IP port (its SNMP side a loopback agent), and the road document of four pages
// printed through GDI on each: text in several faces, sizes, colours and styles, shapes under
// clips, a photo in strips with its caption, and a landscape page after a reset. The spooler host
// (a process of its own) sends each spool job through the language monitor; the pages the
// printer decoded are written as PNG files in the build's demo folder, and a real PCL XL
// interpreter reads each spool job beside the printer.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/printer_sim/page_png.h"
#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/gdi/printer/printing.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/wide_string.h"
#include "render/testing/road_document.h"
#include "render/testing/road_printer.h"
#include "tools/print_document_demo/demo_steps.h"
#include "tools/print_job_demo/printer_agent.h"

namespace {

constexpr int kStreamTimeoutMs = 120000;

struct Road {
    const char* name;      // in the PNG files' names
    const char16_t* port;
    const char16_t* queue;
};
const Road kRoads[] = {{"usb", u"USB001", u"Colour Laser"}, {"tcp", u"IP_127.0.0.1", u"Colour Laser (network)"}};

// The document through GDI on the road's queue; its spool job, or 0.
int print_document(const Road& road)
{
    const DEVMODEW portrait = render_testing::road_devmode(DMORIENT_PORTRAIT),
                   landscape = render_testing::road_devmode(DMORIENT_LANDSCAPE);
    HDC dc = CreateDCW(u"WINSPOOL", road.queue, nullptr, &portrait);
    if (!dc) {
        std::printf("  no device context: error %u\n", static_cast<unsigned>(GetLastError()));
        return 0;
    }
    std::string failed;
    const int job = render_testing::road_print_document(dc, &landscape, u"Road document", nullptr, &failed);
    DeleteDC(dc);
    if (!failed.empty())
        std::printf("  %s: %s (error %u)\n", job ? "a drawing call failed" : "the document failed", failed.c_str(),
                    static_cast<unsigned>(GetLastError()));
    return job;
}

// The road's job sent, the PJL around it shown and the pages the printer decoded for it written;
// the number of failures.
int send_and_show(const Road& road, int job, printer_sim::Printer* printer, const std::string& state,
                  const std::string& bin, const std::string& out, int streams)
{
    const std::string job_file = document_demo::keep_spool_job(state, job);
    const std::size_t lines_before = printer_sim::pjl_commands(printer).size();
    const std::size_t pages_before = printer_sim::pages(printer).size();
    const bool sent = document_demo::send_job(bin, state, road.queue, job, printer, streams, kStreamTimeoutMs, "  ");
    int failures = sent ? 0 : 1;
    const std::vector<std::string> lines = printer_sim::pjl_commands(printer);
    std::printf("  PJL the printer received:\n");
    for (std::size_t i = lines_before; i < lines.size(); ++i)
        std::printf("    %s\n", lines[i].c_str());
    const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(printer);
    for (std::size_t i = pages_before; i < pages.size(); ++i) {
        const printer_sim::DecodedPage& page = pages[i];
        const std::string file = out + "/road_" + road.name + "_page_" + std::to_string(page.number) + ".png";
        const bool written = printer_sim::page_write_png(page, file);
        std::printf("  page %d: %s %s, %d x %d at %.0f dpi, %s\n", page.number, page.media_name.c_str(),
                    page.orientation == printer_sim::PageOrientation::landscape ? "landscape" : "portrait", page.width,
                    page.height, page.x_dpi, written ? file.c_str() : "NOT WRITTEN");
        if (!written)
            ++failures;
    }
    if (pages.size() - pages_before != static_cast<std::size_t>(render_testing::kRoadPages)) {
        std::printf("  the printer decoded %zu pages of %d\n", pages.size() - pages_before, render_testing::kRoadPages);
        ++failures;
    }
    const std::vector<printer_sim::DecodedPage> decoded(pages.begin() + static_cast<long>(pages_before), pages.end());
    if (!document_demo::interpreter_reads(job_file, decoded, state, "  "))
        ++failures;
    return failures;
}

}  // namespace

int main()
{
    const std::string bin = document_demo::native_directory_of(nullptr);
    const std::string out = std::filesystem::path(bin).parent_path().string() + "/demo";
    const std::string state = win32::create_temporary_directory("demo_print_document");
    win32::set_state_directory(state);
    printer_sim::Printer* printer = document_demo::start_printer(state);
    if (!printer)
        return 1;
    for (const Road& road : kRoads)
        printer_sim::store_model_queue(road.queue, road.port);
    int failures = 0;
    if (!render_testing::road_install_driver(bin)) {
        std::printf("cannot install our printer (error %u)\n", static_cast<unsigned>(GetLastError()));
        ++failures;
    }
    snmp_testing::LoopbackAgent agent;
    if (!failures && !print_demo::start_agent(agent, printer_sim::device_id(printer)))
        std::printf("no loopback SNMP agent (%s): the network job goes unwrapped\n", agent.error().c_str());
    std::filesystem::create_directories(out);
    int streams = 0;
    for (const Road& road : kRoads) {
        if (failures)
            break;
        std::printf("the road document on %s (%s):\n", win32::wide_to_utf8(road.queue).c_str(),
                    win32::wide_to_utf8(road.port).c_str());
        const int job = print_document(road);
        if (job <= 0) {
            ++failures;
            break;
        }
        std::printf("  %d pages printed through GDI: spool job %d\n", render_testing::kRoadPages, job);
        failures += send_and_show(road, job, printer, state, bin, out, ++streams);
    }
    if (!printer_sim::page_errors(printer).empty()) {
        std::printf("the printer found faults in the stream\n");
        ++failures;
    }
    printer_sim::stop(printer);
    win32::set_state_directory("");
    win32::remove_directory_tree(state);
    return failures == 0 ? 0 : 1;
}
