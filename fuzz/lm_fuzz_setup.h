// The language monitor in a fuzz target's process: a fresh state directory, the test clock
// moving by itself, no poller thread, and the spooler's ports and printers it looks up.
#pragma once

#include <string>

#include "language_monitor/job/lm_job.h"
#include "language_monitor/lm_entry.h"
#include "language_monitor/port/lm_module.h"
#include "language_monitor/tests/fake_port_monitor.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/clock.h"
#include "platform/win32/state_dir.h"

inline const char16_t kFuzzPrinter[] = u"Colour Laser";

inline BOOL lm_fuzz_no_poller(LmPortContext*) { return TRUE; }

// Loads the monitor once per process.
inline void lm_fuzz_start(const char* name)
{
    win32::set_state_directory(win32::create_temporary_directory(name));
    win32::test_clock_start(100000, 0);
    win32::test_clock_set_auto_advance(true);
    LmModuleAttach();
    LmSetJobPollerStart(lm_fuzz_no_poller);
}

// A port of the spooler; an address makes a Standard TCP/IP port of it.
inline void lm_fuzz_put_port(const char16_t* name, const char16_t* monitor, const char16_t* address = u"")
{
    spooler::PortRecord port;
    port.name = name;
    port.monitor = monitor;
    port.address = address;
    spooler::store_put_port(port);
}

// Our printer on the port, with bidirectional support, as a binding sync finds it.
inline void lm_fuzz_put_printer(const char16_t* port)
{
    std::u16string driver = u"QUARN QX-M470", env = u"Windows x64", path = u"dorvkziu.dll", data = u"QX.DDD",
                   type = u"RAW", monitor = u"Status Monitor Language Monitor for QUARN QX-M470";
    DRIVER_INFO_3W info{3, driver.data(), env.data(), path.data(), data.data(), path.data(), nullptr, nullptr,
                        monitor.data(), type.data()};
    AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
    spooler::PrinterRecord printer;
    printer.name = kFuzzPrinter;
    printer.port = port;
    printer.driver = driver;
    printer.attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    spooler::store_put_printer(printer);
}

// The port opened over the scriptable port monitor; null when the monitor refuses it.
inline LmPortContext* lm_fuzz_open_port(const char16_t* name)
{
    std::u16string port_name = name;
    std::u16string printer = kFuzzPrinter;
    HANDLE handle = nullptr;
    if (!LmOpenPortEx(nullptr, nullptr, port_name.data(), printer.data(), &handle, fake_port_monitor())) return nullptr;
    return static_cast<LmPortContext*>(handle);
}

// Closes a port opened for one input; no poller runs that it would wait for.
inline void lm_fuzz_close_port(LmPortContext* port)
{
    port->jobFlags &= ~(LM_JOB_POLLING_WANTED | LM_JOB_POLLER_RUNS);
    LmClosePort(port);
}
