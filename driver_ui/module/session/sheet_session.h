// The property-sheet session: the records a printing-preferences or printer-properties sheet
// works on, the host's callbacks that make, show, store and free them, and the spooler
// entries that run a sheet through the common property-sheet host.
#pragma once

#include "driver_core/settings/sheet_state.h"
#include "driver_ui/module/driver_exports.h"
#include "platform/ui/property_sheet.h"

struct FaxSheetRecord;

constexpr int SHEET_KIND_DEVICE_SHEET = 1;
constexpr int SHEET_KIND_DOCUMENT_SHEET = 2;

// What the sheet's header shows: no Apply, " Properties" after the printer's name, the icon.
constexpr WORD kSheetHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
constexpr ULONG_PTR kSheetIconId = 64082;

// Where the document-property data of a sheet is kept (ReadDocPropData's places).
constexpr int DOCPROP_FILE = 1;
constexpr WCHAR kDocPropFilePrefix[] = u"TQF";

// ---- Session ---------------------------------------------------------------------------------------

// The printer's validated DEVMODE merged with the input (an input whose dmSize its handler
// refuses is ignored), its settings block with the custom paper slots from the printer's
// forms, and the document-property data read back; the sheet state with the printer, its
// name, the model's key name, the port name and the favourites. Null on any failure.
SheetRecord* CreateSheetSession(HANDLE printer, const DEVMODEW* in);
// Frees the sheet state with everything it holds, then the record.
void FreeSheetSession(SheetRecord* record);
// Frees the records the pages and services hung on the state (port name, warnings, bitmaps,
// tips, colour sample, titles, favourites, framework, fonts, page buffer) and clears them; the
// printer, model, names and page handles stay the owner's.
void FreeSheetStateHoldings(SheetState* state);

// The callbacks' common part for sheet kind 1 (device) or 2 (document).
LONG CommonSheetCallback(int kind, PROPSHEETUI_INFO* info, LPARAM lparam, void* header, LPFNPSPCALLBACKW callback);
// The page callback of every page: every page may be made.
UINT AllowPageCreate(HWND window, UINT message, PROPSHEETPAGEW* page);

// ---- Storing ---------------------------------------------------------------------------------------

// The printer-properties sheet's settings stored: FALSE without a record, when the stored
// block is newer than the sheet's (nothing is written), or when a write fails.
BOOL StoreDeviceSettings(SheetRecord* record);
// The document sheet's result on OK with DM_UPDATE or DM_COPY: the output DEVMODE and the
// document-property data where the sheet's host keeps it. 1, or -1 when a step fails (the
// output then holds the first copy).
LONG StoreDocumentSettings(SheetRecord* record, DOCUMENTPROPERTYHEADER* header);

// The extension (and the extra block) with an optional fax destination list, in the file at
// the path or at the printer's place: TRUE, or FALSE without a printer and a path, without an
// extension, or when the list or a write fails.
BOOL SaveDocPropData(HANDLE printer, DddContext* context, const WCHAR* path, int mode, FaxSheetRecord* fax,
                     const BYTE* extension, const void* extra, DWORD extra_size);
// Reads them back; the extra block is the caller's (std::free).
BOOL LoadDocPropData(HANDLE printer, DddContext* context, const WCHAR* path, int mode, FaxSheetRecord* fax,
                     BYTE* extension, void** extra, DWORD* extra_size);

// Whether a path may be a document-property file of this driver: a "TQF" file directly in the
// user's temporary directory. Any other path comes from outside the driver and is not used.
bool IsOwnDocPropFile(const WCHAR* path);
// A new "TQF" file in the temporary directory (else the Windows, the system or the current
// directory) into `path` (MAX_PATH): true, or false when none can be made.
bool MakeDocPropFile(WCHAR* path);

// ---- Running a sheet -------------------------------------------------------------------------------

// Loads the host for this call only and runs the sheet: the host's answer, -1 when the host
// or its entry is missing.
LONG BindCommonPropertySheet(HWND parent, PFNPROPSHEETUI callback, LPARAM lparam, DWORD* result);

extern "C" {
UI_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam);
UI_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam);
// The printer-properties sheet; read-only when the printer's data cannot be written.
UI_EXPORT BOOL PrinterProperties(HWND parent, HANDLE printer);
}
