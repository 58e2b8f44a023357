// The spooler's entries that show a sheet: the printing-preferences sheet behind DM_PROMPT,
// the printer-properties sheet, and the host they run in, loaded for each call.
#include "driver_ui/module/session/sheet_session.h"

#include "driver_ui/common/activation.h"
#include "driver_ui/module/document_properties.h"
#include "driver_ui/module/export_bracket.h"
#include "platform/spooler/printer_data.h"
#include "platform/win32/last_error.h"
#include "platform/win32/module.h"
#include "platform/win32/registry.h"

// Shows a sheet by loading compstui.dll and calling its CommonPropertySheetUIW with one of the
// driver's sheet callbacks and the header as its parameter. ShowDocumentSheet and
// PrinterProperties both go through this function. A negative answer means that no sheet could be
// run, while the outcome the callback put into info->Result comes back through result.
LONG BindCommonPropertySheet(HWND parent, PFNPROPSHEETUI callback, LPARAM lparam, DWORD* result)
{
    HMODULE host = nullptr;
    {
        ModuleActivation activation;
        host = LoadLibraryW(u"compstui.dll");
    }
    if (host == nullptr)
        return -1;
    using Entry = LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, DWORD*);
    auto entry = win32::proc_as<Entry>(GetProcAddress(host, "CommonPropertySheetUIW"));
    LONG answer = -1;
    if (entry != nullptr)
        answer = entry(parent, callback, lparam, result);
    else
        SetLastError(ERROR_PROC_NOT_FOUND);
    // FreeLibrary may change the last error, so the one from the sheet is kept across it for the
    // caller.
    const DWORD error = GetLastError();
    FreeLibrary(host);
    SetLastError(error);
    return answer;
}

LONG ShowDocumentSheet(HWND parent, DOCUMENTPROPERTYHEADER* header)
{
    // Starts at 0, the value of CPSUI_CANCEL, so a result the host leaves alone reads as
    // cancelled.
    DWORD result = 0;
    if (BindCommonPropertySheet(parent, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(header), &result) < 0)
        return -1;
    return static_cast<LONG>(result);
}

extern "C" BOOL PrinterProperties(HWND parent, HANDLE printer)
{
    export_enter(u"PrinterProperties");
    // A user who may not write the printer's data gets a read-only sheet.
    DWORD probe = 1;
    WCHAR name[] = u"Permission";
    // The probe is a real write: on success the printer data holds the value 1 under this name. On
    // failure the flag set below makes init_sheet clear editable.
    const bool writable = SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<LPBYTE>(&probe),
                                          sizeof probe) == ERROR_SUCCESS;
    DEVICEPROPERTYHEADER header{sizeof(DEVICEPROPERTYHEADER), 0, printer, nullptr};
    if (!writable)
        header.Flags |= DPS_NOPERMISSION;
    DWORD result = 0;
    const LONG answer =
        BindCommonPropertySheet(parent, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
    // Both must hold: the host ran the sheet and the result is not 0. A sheet closed with Cancel
    // therefore gives FALSE.
    const BOOL shown = answer >= 0 && result != 0 ? TRUE : FALSE;
    export_leave(u"PrinterProperties RetValue = %d", shown, true);
    return shown;
}
