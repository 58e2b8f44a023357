// The road from the spooler to our printer, simulated on loopback: a fresh state directory,
// the spooler's ports to the simulated printer, and queues of our model that the language
// monitor wraps.
#pragma once

#include <string>

#include "outside/printer_sim/printer_sim.h"
#include "outside/printer_sim/sim_ports.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/state_dir_fixture.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"

class PrinterRoad : public FreshStateDir {
protected:
    void SetUp() override
    {
        FreshStateDir::SetUp();
        printer_sim::Options options;
        options.manufacturer = "QUARN";
        options.model = "QX-M470";
        options.kept_bytes = printer_sim::kKeepAll;  // the tests read what the printer received
        printer_ = printer_sim::start(options);
        ASSERT_NE(printer_, nullptr);
        printer_sim::store_ports(printer_, dir_ + "/job.prn");
        ASSERT_TRUE(printer_sim::list_model_in_status_monitor());
    }
    void TearDown() override
    {
        printer_sim::stop(printer_);
        FreshStateDir::TearDown();
    }

    // A queue of our model with bidirectional support on `port`, so that the language monitor
    // wraps its jobs.
    static void add_queue(const std::u16string& name, const std::u16string& port)
    {
        printer_sim::store_model_queue(name, port);
    }

    printer_sim::Printer* printer_ = nullptr;
};
