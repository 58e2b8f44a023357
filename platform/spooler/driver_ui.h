// The spooler's side of a printer driver's user-interface module: the module loaded from the
// driver's configuration file for one spooler call, and the calls the spooler makes into it.
#pragma once

#include <string>
#include <vector>

#include "platform/spooler/driver_calls.h"
#include "platform/win32/module.h"

namespace spooler {

// The user-interface module of a printer's driver, loaded for the life of one spooler call.
// Empty when the printer or its driver is unknown, the driver names no configuration file, or
// the module does not load.
class DriverUi {
public:
    explicit DriverUi(const std::u16string& printer_name);
    ~DriverUi();
    DriverUi(const DriverUi&) = delete;
    DriverUi& operator=(const DriverUi&) = delete;

    bool loaded() const { return module_ != nullptr; }
    // The export of that name as its function type; null when the module lacks it.
    template <typename Function>
    Function entry(const char* name) const
    {
        return module_ != nullptr ? win32::proc_as<Function>(GetProcAddress(module_, name)) : nullptr;
    }

private:
    HMODULE module_ = nullptr;
};

// The driver's default DEVMODE of the printer (DrvConvertDevMode with CDM_DRIVER_DEFAULT);
// empty when the driver has none to give. While the driver works, GetPrinterW answers this
// thread from the store alone, so a driver that reads its printer does not ask itself again.
std::vector<BYTE> driver_default_devmode(const std::u16string& printer_name);

// A caller's DEVMODE in the driver's current form (DrvConvertDevMode with CDM_CONVERT) into
// `out`. A driver without the conversion keeps the DEVMODE as given. False (ERROR_INVALID_
// PARAMETER) when the driver cannot convert it.
bool driver_convert_devmode(const std::u16string& printer_name, const DEVMODEW* in, std::vector<BYTE>& out);

// Whether GetPrinterW on this thread is inside one of the two calls above for the printer.
bool in_driver_devmode_call(const std::u16string& printer_name);

// DevQueryPrintEx of the printer's driver over a job's DEVMODE (empty: none): true when the
// job may print, else false with the driver's reason. A driver without the query prints all.
bool driver_query_print(HANDLE printer, const std::u16string& printer_name, const std::vector<BYTE>& devmode,
                        std::u16string& reason);

// DrvPrinterEvent of the printer's driver; TRUE when the driver has no such entry.
BOOL driver_printer_event(const std::u16string& printer_name, int event);

// The directory a driver file lies in (its path up to the last separator).
std::u16string driver_directory_of(const std::u16string& driver_path);

// DrvUpgradePrinter of the printer's (new) driver, level 1, with the old driver's directory.
BOOL driver_upgrade_printer(const std::u16string& printer_name, const std::u16string& old_driver_directory);

}  // namespace spooler
