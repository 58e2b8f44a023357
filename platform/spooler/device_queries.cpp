// DeviceCapabilitiesW, DocumentPropertiesW, AdvancedDocumentPropertiesW and PrinterPropertiesW:
// an application's questions about a printer and its sheets, answered by the user-interface
// module of the printer's driver with the application's window as the owner of any sheet.
#include "platform/spooler/driver_ui.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

using namespace spooler;

namespace {

// A printer handle opened by name for one call, closed after it.
class NamedPrinter {
public:
    // A null or empty name opens nothing, and a failed open resets the handle, so a null handle()
    // is the one sign of having no printer. The name is copied because OpenPrinterW takes a
    // writable string.
    explicit NamedPrinter(LPCWSTR name)
    {
        std::u16string n = name != nullptr ? name : u"";
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!n.empty() && !OpenPrinterW(n.data(), &handle_, &defaults))
            handle_ = nullptr;
    }
    ~NamedPrinter()
    {
        if (handle_ != nullptr) {
            // The destructor runs after a caller has set its error and returned, so the error is
            // kept across ClosePrinter.
            const DWORD error = GetLastError();
            ClosePrinter(handle_);
            SetLastError(error);
        }
    }
    // A copy would close the same handle a second time.
    NamedPrinter(const NamedPrinter&) = delete;
    NamedPrinter& operator=(const NamedPrinter&) = delete;
    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

// The printer a call names by its handle, else by its name; its record, or none (with
// ERROR_INVALID_HANDLE) when the handle is not an open printer's.
std::optional<PrinterHandle> called_printer(HANDLE given, const NamedPrinter& named)
{
    // The caller's own handle wins; the named one is used only when none was given.
    std::optional<PrinterHandle> handle = printer_handle_lookup(given != nullptr ? given : named.handle());
    if (!handle || handle->kind != PrinterHandleKind::printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    return handle;
}

}  // namespace

extern "C" int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                                   const DEVMODEW* pDevMode)
{
    NamedPrinter printer(pDevice);
    if (printer.handle() == nullptr)
        return -1;
    const std::u16string name = printer_handle_lookup(printer.handle())->name;
    // Declared after `printer` and so destroyed before it: the printer handle is still open while
    // `ui` is torn down.
    DriverUi ui(name);
    auto capabilities = ui.entry<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
    if (capabilities == nullptr) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return -1;
    }
    // The driver takes a writable name, so it gets a copy of the one in the handle's record, not
    // the caller's pDevice.
    std::u16string device = name;
    // The driver answers with a DWORD; the cast turns its 0xFFFFFFFF into the -1 callers expect on
    // failure.
    return static_cast<int>(
        capabilities(printer.handle(), device.data(), fwCapability, pOutput, const_cast<DEVMODEW*>(pDevMode)));
}

extern "C" LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                                    DEVMODEW* pDevModeInput, DWORD fMode)
{
    // The name is opened only when no handle is given; with a handle, pDeviceName is ignored.
    NamedPrinter named(hPrinter == nullptr ? pDeviceName : nullptr);
    if (hPrinter == nullptr && named.handle() == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);  // the name is no printer's
        return -1;
    }
    // Both ways of naming the printer meet here, and the record found supplies the name for the
    // driver lookup and the call.
    const std::optional<PrinterHandle> handle = called_printer(hPrinter, named);
    if (!handle)
        return -1;
    DriverUi ui(handle->name);
    auto properties = ui.entry<PFN_DrvDocumentProperties>("DrvDocumentProperties");
    if (properties == nullptr) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return -1;
    }
    std::u16string device = handle->name;
    // A handle opened from the name closes when this call returns, so it is good for the driver
    // only during the call. The buffers, the mode and the driver's result pass through unchanged.
    return properties(hWnd, hPrinter != nullptr ? hPrinter : named.handle(), device.data(), pDevModeOutput,
                      pDevModeInput, fMode);
}

extern "C" LONG AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                                            DEVMODEW* pDevModeInput)
{
    // The printer is chosen as in DocumentPropertiesW; only the entry point differs, and it takes
    // no mode.
    NamedPrinter named(hPrinter == nullptr ? pDeviceName : nullptr);
    if (hPrinter == nullptr && named.handle() == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);  // the name is no printer's
        return -1;
    }
    const std::optional<PrinterHandle> handle = called_printer(hPrinter, named);
    if (!handle)
        return -1;
    DriverUi ui(handle->name);
    auto properties = ui.entry<PFN_DrvAdvancedDocumentProperties>("DrvAdvancedDocumentProperties");
    if (properties == nullptr) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return -1;
    }
    std::u16string device = handle->name;
    return properties(hWnd, hPrinter != nullptr ? hPrinter : named.handle(), device.data(), pDevModeOutput,
                      pDevModeInput);
}

extern "C" BOOL PrinterPropertiesW(HWND hWnd, HANDLE hPrinter)
{
    // This call has no name to fall back on, so an empty NamedPrinter lets called_printer check
    // the handle alone.
    const NamedPrinter none(nullptr);
    const std::optional<PrinterHandle> handle = called_printer(hPrinter, none);
    if (!handle)
        return FALSE;
    DriverUi ui(handle->name);
    auto properties = ui.entry<PFN_PrinterProperties>("PrinterProperties");
    if (properties == nullptr) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    // The driver gets the caller's own handle, which stays open afterwards.
    return properties(hWnd, hPrinter);
}
