// AddPrinterW and AddPrinterConnectionW: new printers and connections, set up by their driver.
#include <cstring>

#include "platform/spooler/driver_ui.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace {

// Creates a printer by checking the caller's record against the store, saving it, and then letting
// its driver convert the DEVMODE and handle the initialize event. If either driver step fails, the
// saved printer is deleted again. A connection adds no record: it looks up a printer already in
// the store and only runs the driver's event for it. Null strings from the caller are turned into
// empty ones before use.
std::u16string text_or_empty(LPCWSTR text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// Gives the null handle back, so that each failing check can set its error and leave in one
// statement.
HANDLE fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

}  // namespace

using namespace spooler;

extern "C" HANDLE AddPrinterW(LPWSTR, DWORD Level, LPBYTE pPrinter)
{
    if (Level != 2)
        return fail(ERROR_INVALID_LEVEL);
    if (pPrinter == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (!access_granted(PRINTER_ALL_ACCESS))
        return fail(ERROR_ACCESS_DENIED);
    PRINTER_INFO_2W info;
    std::memcpy(&info, pPrinter, sizeof info);
    PrinterRecord printer;
    printer.name = text_or_empty(info.pPrinterName);
    printer.driver = text_or_empty(info.pDriverName);
    printer.port = text_or_empty(info.pPortName);
    // Checked before the store is asked, so an empty name or one with a comma or backslash is
    // never saved.
    if (printer.name.empty() || printer.name.find_first_of(u",\\") != std::u16string::npos)
        return fail(ERROR_INVALID_PRINTER_NAME);
    if (store_find_printer(printer.name))
        return fail(ERROR_PRINTER_ALREADY_EXISTS);
    if (!store_find_driver(printer.driver))
        return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    if (!store_find_port(printer.port))
        return fail(ERROR_UNKNOWN_PORT);
    printer.share = text_or_empty(info.pShareName);
    printer.comment = text_or_empty(info.pComment);
    printer.location = text_or_empty(info.pLocation);
    // A null or empty text leaves the default of PrinterRecord in place; the datatype below is
    // treated the same way.
    if (info.pPrintProcessor != nullptr && info.pPrintProcessor[0] != 0)
        printer.print_processor = info.pPrintProcessor;
    if (info.pDatatype != nullptr && info.pDatatype[0] != 0)
        printer.datatype = info.pDatatype;
    printer.parameters = text_or_empty(info.pParameters);
    printer.attributes = info.Attributes;
    // Priority 0 is stored as 1; other values are kept as given.
    printer.priority = info.Priority != 0 ? info.Priority : 1;
    printer.default_priority = info.DefaultPriority;
    printer.start_time = info.StartTime;
    printer.until_time = info.UntilTime;
    if (!store_put_printer(printer))
        return fail(GetLastError());

    // The driver's DEVMODE conversion and its printer event need the printer in the store.
    bool made = true;
    DWORD error = ERROR_SUCCESS;
    if (info.pDevMode != nullptr) {
        // The first save lets the driver find the printer; this second one stores the converted
        // DEVMODE.
        made = driver_convert_devmode(printer.name, info.pDevMode, printer.devmode) && store_put_printer(printer);
        // Kept now, because the clean-up below may change the last error. It is used only when a
        // step failed.
        error = GetLastError();
    }
    if (made && !driver_printer_event(printer.name, PRINTER_EVENT_INITIALIZE)) {
        made = false;
        // A driver may refuse without setting an error, and the caller must not see a null handle
        // with ERROR_SUCCESS.
        error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_GEN_FAILURE;
    }
    if (!made) {
        store_delete_printer(printer.name);
        return fail(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
    }
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = printer.name;
    return OpenPrinterW(name.data(), &handle, &defaults) ? handle : nullptr;
}

extern "C" BOOL AddPrinterConnectionW(LPWSTR pName)
{
    const std::u16string name = text_or_empty(pName);
    std::optional<PrinterRecord> printer = store_find_printer(name);
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    return driver_printer_event(printer->name, PRINTER_EVENT_ADD_CONNECTION);
}
