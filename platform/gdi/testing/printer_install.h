// For tests of printer DCs: a file port, a driver record naming its modules, and a printer of
// that driver on the port, in the current state directory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace gdi_testing {

constexpr const char16_t* kFilePort = u"FILE1:";

// The port FILE1: writing into the file at `path`.
inline void add_file_port(const std::string& path)
{
    spooler::PortRecord port;
    port.name = kFilePort;
    port.monitor = u"Local Port";
    port.device_path = win32::utf8_to_wide(path);
    spooler::store_put_port(port);
}

// A driver record: its rendering module, its data file and its user-interface module (empty:
// a driver without document events).
inline void install_driver(const std::u16string& name, const std::u16string& driver, const std::u16string& data,
                           const std::u16string& config)
{
    std::u16string n = name, d = driver, f = data, c = config;
    DRIVER_INFO_2W info{3, n.data(), nullptr, d.data(), f.data(), c.empty() ? nullptr : c.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
}

inline void add_printer(const std::u16string& name, const std::u16string& driver)
{
    spooler::PrinterRecord printer;
    printer.name = name;
    printer.port = kFilePort;
    printer.driver = driver;
    spooler::store_put_printer(printer);
}

}  // namespace gdi_testing
