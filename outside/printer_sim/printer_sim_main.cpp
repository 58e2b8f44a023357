// The simulated printer as a program: prints its two ports, serves until stdin closes,
// then writes what it received to the file named on the command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "outside/printer_sim/printer_sim.h"

int main(int argc, char** argv)
{
    printer_sim::Printer* printer = printer_sim::start();
    if (printer == nullptr) {
        std::fprintf(stderr, "printer_sim: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("tcp %u usb %u\n", printer_sim::tcp_port(printer), printer_sim::usb_port(printer));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "paper_out") printer_sim::set_condition(printer, printer_sim::Condition::paper_out);
        if (line == "ready") printer_sim::set_condition(printer, printer_sim::Condition::ready);
    }
    if (argc > 1) std::ofstream(argv[1], std::ios::binary) << printer_sim::received(printer);
    printer_sim::stop(printer);
    return 0;
}
