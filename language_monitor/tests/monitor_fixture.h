// The language monitor loaded in the test process over the fake port monitor, with a
// fresh state directory and the test clock moving by itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "language_monitor/job/lm_job.h"
#include "language_monitor/lm_entry.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/port/lm_port_context.h"
#include "language_monitor/tests/fake_port_monitor.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/state_dir.h"

// Stands in for the job poller thread: counts the starts and, when a test asks, marks the
// poller as running, so that the test itself runs the polls a poller would.
struct PollerStandIn {
    static inline int starts = 0;
    static inline bool mark_running = false;
    static BOOL start(LmPortContext* port)
    {
        ++starts;
        if (mark_running) port->jobFlags |= LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS;
        return TRUE;
    }
};

// Puts the printer on the port as a binding sync finds it: the supported driver with this
// package's language monitor, and bidirectional support.
inline void put_printer_on_port(const std::u16string& printer_name, const std::u16string& port)
{
    const std::u16string driver = u"QUARN QX-M470";
    spooler::PrinterRecord printer;
    if (auto found = spooler::store_find_printer(printer_name)) printer = *found;
    printer.name = printer_name;
    printer.port = port;
    printer.driver = driver;
    printer.attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    spooler::store_put_printer(printer);
    if (spooler::store_find_driver(driver)) return;
    std::u16string name = driver, env = u"Windows x64", path = u"dorvkziu.dll", data = u"QX.DDD", type = u"RAW";
    std::u16string monitor = u"Status Monitor Language Monitor for QUARN QX-M470";
    DRIVER_INFO_3W info{3, name.data(), env.data(), path.data(), data.data(), path.data(), nullptr, nullptr,
                        monitor.data(), type.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
}

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("lm_state");
        win32::set_state_directory(dir_);
        spooler::PortRecord tcp;
        tcp.name = u"IP_127.0.0.1";
        tcp.monitor = u"TCPMON.DLL";
        tcp.address = u"127.0.0.1";
        spooler::store_put_port(tcp);
        spooler::PrinterRecord printer;
        printer.name = u"Colour Laser";
        spooler::store_put_printer(printer);
        fake_reset();
        ASSERT_TRUE(LmModuleAttach());
        PollerStandIn::starts = 0;
        PollerStandIn::mark_running = false;
        LmSetJobPollerStart(PollerStandIn::start);
        win32::test_clock_start(100000, 0);
        win32::test_clock_set_auto_advance(true);
    }
    void TearDown() override
    {
        for (LmPortContext* port : opened_) {
            port->jobFlags &= ~(LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS);  // no stand-in poller to wait for
            LmClosePort(port);
        }
        LmSetJobPollerStart(nullptr);
        win32::test_clock_stop();
        LmModuleDetach();
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }

    LmPortContext* open(const std::u16string& name)
    {
        std::u16string port_name = name;
        std::u16string printer = u"Colour Laser";
        HANDLE handle = nullptr;
        if (!LmOpenPortEx(nullptr, nullptr, port_name.data(), printer.data(), &handle, fake_port_monitor()))
            return nullptr;
        opened_.push_back(static_cast<LmPortContext*>(handle));
        return static_cast<LmPortContext*>(handle);
    }
    void forget(LmPortContext* port) { opened_.erase(std::remove(opened_.begin(), opened_.end(), port), opened_.end()); }

    std::string dir_;
    std::vector<LmPortContext*> opened_;
};
