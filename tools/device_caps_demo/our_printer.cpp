// add_our_printer: AddPrinterDriverW, the port, AddPrinterW.
#include "tools/device_caps_demo/our_printer.h"

#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/state_dir.h"

// Installs the driver from the given directory, stores a local port record and adds the printer
// that refers to both by name. The order matters, since the printer's record names the driver and
// the port. A failure in either spooler call returns false at once, and what was registered before
// it stays.
bool add_our_printer(const std::string& driver_directory, const char16_t* printer, const char16_t* port)
{
    // The info structures take writable pointers, so these strings are locals that live until the
    // calls return.
    std::u16string driver_name = u"QX-M470", environment = u"Windows x64";
    std::u16string module = win32::windows_path(driver_directory + "/dorvkziu.dll");
    std::u16string data = win32::windows_path(driver_directory + "/DVC5200.DDD");
    // The module serves as both the driver file and the configuration file.
    DRIVER_INFO_2W driver{3, driver_name.data(), environment.data(), module.data(), data.data(), module.data()};
    if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)))
        return false;
    spooler::PortRecord local;
    local.name = port;
    local.monitor = u"Local Port";
    spooler::store_put_port(local);
    std::u16string printer_name = printer, port_name = port;
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer_name.data();
    info.pDriverName = driver_name.data();
    info.pPortName = port_name.data();
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (added == nullptr)
        return false;
    ClosePrinter(added);
    return true;
}
