// The road from the spooler to our printer, simulated on loopback: a fresh state directory,
// the spooler's ports to the simulated printer, and queues of our model that the language
// monitor wraps.
#pragma once

#include <string>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/tests/state_dir_fixture.h"

class PrinterRoad : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        printer_ = printer_sim::start_our_model(dir_ + "/job.prn");
        ASSERT_NE(printer_, nullptr);
    }
    void TearDown() override
    {
        printer_sim::stop(printer_);
        FreshStateDir::TearDown();
    }

    // A queue of our model with bidirectional support on `port`, so that the language monitor
    // wraps its jobs.
    static void add_queue(const std::u16string& name, const std::u16string& port) { printer_sim::add_our_queue(name, port); }

    printer_sim::Printer* printer_ = nullptr;
};
