// Opening a printer and its model data for one call.
#include "driver_ui/module/printer_session.h"

#include <string>

#include "driver_core/model/ddd_context.h"
#include "platform/spooler/winspool.h"

// Pairs a printer handle with the model context opened from it: open_printer_session fills both or
// neither, and the destructor closes what is set, the context before the printer it was opened on.
PrinterSession::~PrinterSession()
{
    if (context != nullptr)
        ddd_CloseContext(context);
    if (printer != nullptr)
        ClosePrinter(printer);
}

bool open_printer_session(LPCWSTR printer_name, DWORD access, PrinterSession& session)
{
    if (printer_name == nullptr)
        return false;
    std::u16string name = printer_name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    // Null defaults ask for the spooler's default access.
    if (!OpenPrinterW(name.data(), &session.printer, access != 0 ? &defaults : nullptr)) {
        session.printer = nullptr;
        return false;
    }
    session.context = ddd_OpenContext(session.printer);
    if (session.context == nullptr) {
        // Closed and set to null here, so the destructor does not close the same handle again.
        ClosePrinter(session.printer);
        session.printer = nullptr;
        return false;
    }
    return true;
}
