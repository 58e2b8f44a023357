// DrvUpgradePrinter: a printer's stored data brought to the new driver's format.
#include <string>

#include "driver_core/model/ddd_context.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/module/driver_exports.h"
#include "driver_ui/module/export_bracket.h"
#include "driver_ui/module/paper_forms.h"
#include "driver_ui/module/printer_session.h"
#include "driver_ui/module/stored_data.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace {

// Checks the request, opens the named printer and its driver context, then gives the printer an
// identifier, adds missing forms and refreshes the stored data, in that order. Both handles live
// in one PrinterSession. The results of the identifier and form steps are not looked at, so the
// refresh alone decides the answer once the context is open. DrvUpgradePrinter wraps this with
// entry and exit calls.
BOOL upgrade(DWORD level, LPBYTE info)
{
    const auto* record = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(info);
    if (level != 1 || record == nullptr || record->pPrinterName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PrinterSession session;
    std::u16string name = record->pPrinterName;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &session.printer, &defaults)) {
        // A failed open must not leave a stale handle in the session.
        session.printer = nullptr;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    session.context = ddd_OpenContext(session.printer);
    if (session.context == nullptr)
        return FALSE;
    BYTE id[kPrnidBytes];
    usr_EnsurePRNID(session.printer, id);
    AddMissingForms(session.printer, session.context);
    return RefreshStoredPrinterData(session.printer, session.context, 1);
}

}  // namespace

extern "C" BOOL DrvUpgradePrinter(DWORD level, LPBYTE info)
{
    export_enter(u"DrvUpgradePrinter");
    const BOOL result = upgrade(level, info);
    export_leave(u"DrvUpgradePrinter RetValue = %d", result, true);
    return result;
}
