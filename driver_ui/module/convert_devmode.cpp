// DrvConvertDevMode: DEVMODEs of other releases and the driver's default, for the spooler.
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_ui/module/driver_exports.h"
#include "driver_ui/module/export_bracket.h"
#include "driver_ui/module/printer_session.h"
#include "driver_ui/module/public_devmode.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"

namespace {

BOOL convert(LPWSTR printer_name, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode)
{
    if (printer_name == nullptr || size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Signed: a negative size is as short as any.
    if (*size < static_cast<LONG>(kPublicDevmodeBytes)) {
        *size = static_cast<LONG>(kPublicDevmodeBytes);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    PrinterSession session;
    if (!open_printer_session(printer_name, 0, session)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The model data is all the conversion needs of the printer.
    ClosePrinter(session.printer);
    session.printer = nullptr;
    const DEVMODEW public_part = CopyPublicDevmode(in);
    const DWORD in_bytes = in != nullptr ? DWORD{public_part.dmSize} + public_part.dmDriverExtra : 0;
    DWORD converted_size = static_cast<DWORD>(*size);
    const int code = dm_ConvertDevMode(printer_name, session.context, in, in_bytes, out, &converted_size, mode);
    *size = static_cast<LONG>(converted_size);
    // A mode this driver does not convert, or a DEVMODE it cannot, is a bad parameter.
    if (code == -2)
        SetLastError(ERROR_INVALID_PARAMETER);
    return code == -1 || code == -2 ? FALSE : TRUE;
}

}  // namespace

extern "C" BOOL DrvConvertDevMode(LPWSTR printer_name, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode)
{
    export_enter(u"DrvConvertDevMode");
    const BOOL result = convert(printer_name, in, out, size, mode);
    export_leave(u"DrvConvertDevMode RetValue = %d", result, true);
    return result;
}
