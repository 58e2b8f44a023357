// The simulated printer as a program: prints its two ports, serves until stdin closes,
// then writes what it received to the file named on the command line and, with
// "--pages DIR", each decoded page to DIR/page-NNN.png.
//
//   printer_sim [--pages DIR] [--device MANUFACTURER MODEL] [RECEIVED-FILE]
// "--device" names the printer its device id reports.
// Lines on stdin set its condition: "ready", "paper_out", "cover_open", "toner_low", "offline", "busy".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "outside/printer_sim/page_png.h"
#include "outside/printer_sim/printer_sim.h"

namespace {

// Writes the pages and says on stdout what each one is, and each fault on stderr; false
// when a file could not be written.
bool write_pages(printer_sim::Printer* printer, const std::string& directory)
{
    bool written = true;
    const std::vector<printer_sim::DecodedPage> pages = printer_sim::pages(printer);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const printer_sim::DecodedPage& page = pages[i];
        char name[32];
        std::snprintf(name, sizeof name, "/page-%03zu.png", i + 1);
        const std::string path = directory + name;
        if (!printer_sim::page_write_png(page, path)) {
            std::fprintf(stderr, "printer_sim: cannot write %s\n", path.c_str());
            written = false;
            continue;
        }
        std::printf("page %zu: %s %dx%d pixels at %gx%g dpi, %s\n", i + 1, page.media_name.c_str(), page.width,
                    page.height, page.x_dpi, page.y_dpi, page.colour == printer_sim::PageColour::rgb ? "RGB" : "gray");
    }
    for (const printer_sim::PclxlErrorRecord& error : printer_sim::page_errors(printer))
        std::fprintf(stderr, "printer_sim: %s on page %d at byte %llu\n", printer_sim::pclxl_error_name(error.code),
                     error.page, static_cast<unsigned long long>(error.offset));
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string received_file;
    std::string pages_directory;
    printer_sim::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--pages" && i + 1 < argc) {
            pages_directory = argv[++i];
        } else if (argument == "--device" && i + 2 < argc) {
            options.manufacturer = argv[++i];
            options.model = argv[++i];
        } else if (argument.rfind("--", 0) == 0 || !received_file.empty()) {
            std::fprintf(stderr, "usage: printer_sim [--pages DIR] [--device MANUFACTURER MODEL] [RECEIVED-FILE]\n");
            return 2;
        } else {
            received_file = argument;
        }
    }
    // What it is asked to write out, it keeps whole.
    if (!received_file.empty()) options.kept_bytes = printer_sim::kKeepAll;
    if (!pages_directory.empty()) options.kept_pages = printer_sim::kKeepAll;
    printer_sim::Printer* printer = printer_sim::start(options);
    if (printer == nullptr) {
        std::fprintf(stderr, "printer_sim: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("tcp %u usb %u\n", printer_sim::tcp_port(printer), printer_sim::usb_port(printer));
    std::fflush(stdout);
    std::string line;
    static const struct {
        const char* line;
        printer_sim::Condition condition;
    } kConditionLines[] = {
        {"ready", printer_sim::Condition::ready},       {"paper_out", printer_sim::Condition::paper_out},
        {"cover_open", printer_sim::Condition::cover_open}, {"toner_low", printer_sim::Condition::toner_low},
        {"offline", printer_sim::Condition::offline},   {"busy", printer_sim::Condition::busy},
    };
    while (std::getline(std::cin, line)) {
        for (const auto& c : kConditionLines)
            if (line == c.line) printer_sim::set_condition(printer, c.condition);
    }
    // A job still arriving is read to its end first.
    printer_sim::wait_idle(printer, 10000);
    if (!received_file.empty()) std::ofstream(received_file, std::ios::binary) << printer_sim::received(printer);
    const bool written = pages_directory.empty() || write_pages(printer, pages_directory);
    printer_sim::stop(printer);
    return written ? 0 : 1;
}
