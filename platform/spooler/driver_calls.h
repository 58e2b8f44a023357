// What the spooler hands a printer driver's user-interface module when it calls it: the
// records and codes of those calls, and the entry points it looks up by name.
#pragma once

#include "platform/win32/devmode.h"
#include "platform/win32/types.h"

using HWND = void*;  // as platform/win32/message_box.h has it

using FLONG = ULONG;

// DevQueryPrintEx: may the spooler print a job with this DEVMODE on this printer?
struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;  // the reason when not, in cchErrorStr characters
    DWORD cchErrorStr;
    DWORD cchNeeded;
};
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40);

// DrvUpgradePrinter level 1: a printer whose driver was just replaced.
struct DRIVER_UPGRADE_INFO_1 {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};
static_assert(sizeof(DRIVER_UPGRADE_INFO_1) == 16);

// A DEVMODE request of DocumentProperties, as the driver hands it to its sheet or answers it
// without one.
struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);

// What a driver hands its printer-properties sheet: the printer, and whether the user may
// change it.
struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;  // DPS_*
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);
constexpr WORD DPS_NOPERMISSION = 0x0001;

// SetPrinterW and GetPrinterW levels 8 (the printer's default DEVMODE) and 9 (the user's).
struct PRINTER_INFO_8W {
    DEVMODEW* pDevMode;
};
using PRINTER_INFO_9W = PRINTER_INFO_8W;
static_assert(sizeof(PRINTER_INFO_8W) == 8);

// DocumentProperties modes.
constexpr DWORD DM_UPDATE = 1;
constexpr DWORD DM_COPY = 2;
constexpr DWORD DM_PROMPT = 4;
constexpr DWORD DM_MODIFY = 8;
constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
constexpr DWORD DM_IN_PROMPT = DM_PROMPT;
constexpr DWORD DM_OUT_BUFFER = DM_COPY;
constexpr DWORD DM_OUT_DEFAULT = DM_UPDATE;
constexpr DWORD DM_ADVANCED = 0x10;
constexpr DWORD DM_NOPERMISSION = 0x20;
constexpr DWORD DM_USER_DEFAULT = 0x40;

// DrvConvertDevMode modes.
constexpr DWORD CDM_CONVERT = 1;
constexpr DWORD CDM_CONVERT351 = 2;
constexpr DWORD CDM_DRIVER_DEFAULT = 4;

// DrvPrinterEvent events and flags.
constexpr int PRINTER_EVENT_ADD_CONNECTION = 1;
constexpr int PRINTER_EVENT_DELETE_CONNECTION = 2;
constexpr int PRINTER_EVENT_INITIALIZE = 3;
constexpr int PRINTER_EVENT_DELETE = 4;
constexpr int PRINTER_EVENT_CACHE_REFRESH = 5;
constexpr int PRINTER_EVENT_CACHE_DELETE = 6;
constexpr int PRINTER_EVENT_ATTRIBUTES_CHANGED = 7;
constexpr DWORD PRINTER_EVENT_FLAG_NO_UI = 0x00000001;

// DeviceCapabilities indices.
constexpr WORD DC_FIELDS = 1;
constexpr WORD DC_PAPERS = 2;
constexpr WORD DC_PAPERSIZE = 3;
constexpr WORD DC_MINEXTENT = 4;
constexpr WORD DC_MAXEXTENT = 5;
constexpr WORD DC_BINS = 6;
constexpr WORD DC_DUPLEX = 7;
constexpr WORD DC_SIZE = 8;
constexpr WORD DC_EXTRA = 9;
constexpr WORD DC_VERSION = 10;
constexpr WORD DC_DRIVER = 11;
constexpr WORD DC_BINNAMES = 12;
constexpr WORD DC_ENUMRESOLUTIONS = 13;
constexpr WORD DC_FILEDEPENDENCIES = 14;
constexpr WORD DC_TRUETYPE = 15;
constexpr WORD DC_PAPERNAMES = 16;
constexpr WORD DC_ORIENTATION = 17;
constexpr WORD DC_COPIES = 18;
constexpr WORD DC_BINADJUST = 19;
constexpr WORD DC_EMF_COMPLIANT = 20;
constexpr WORD DC_DATATYPE_PRODUCED = 21;
constexpr WORD DC_COLLATE = 22;
constexpr WORD DC_MANUFACTURER = 23;
constexpr WORD DC_MODEL = 24;
constexpr WORD DC_PERSONALITY = 25;
constexpr WORD DC_PRINTRATE = 26;
constexpr WORD DC_PRINTRATEUNIT = 27;
constexpr WORD DC_PRINTERMEM = 28;
constexpr WORD DC_MEDIAREADY = 29;
constexpr WORD DC_STAPLE = 30;
constexpr WORD DC_PRINTRATEPPM = 31;
constexpr WORD DC_COLORDEVICE = 32;
constexpr WORD DC_NUP = 33;
constexpr WORD DC_MEDIATYPENAMES = 34;
constexpr WORD DC_MEDIATYPES = 35;

constexpr DWORD DCTT_BITMAP = 1;
constexpr DWORD DCTT_DOWNLOAD = 2;
constexpr DWORD DCTT_SUBDEV = 4;
constexpr DWORD PRINTRATEUNIT_PPM = 1;

// Name lengths of the DeviceCapabilities answers, in characters.
constexpr int CCH_PAPER_NAME = 64;
constexpr int CCH_BIN_NAME = 24;

// The entry points the spooler looks up by these names.
using PFN_DrvPrinterEvent = BOOL (*)(LPWSTR printer_name, int event, DWORD flags, LPARAM param);
using PFN_DrvUpgradePrinter = BOOL (*)(DWORD level, LPBYTE info);
using PFN_DrvConvertDevMode = BOOL (*)(LPWSTR printer_name, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode);
using PFN_DevQueryPrintEx = BOOL (*)(DEVQUERYPRINT_INFO* info);
using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE printer, LPWSTR device_name, WORD index, void* output,
                                            DEVMODEW* devmode);
using PFN_DrvDocumentProperties = LONG (*)(HWND parent, HANDLE printer, LPWSTR device_name, DEVMODEW* out,
                                           DEVMODEW* in, DWORD mode);
using PFN_DrvAdvancedDocumentProperties = LONG (*)(HWND parent, HANDLE printer, LPWSTR device_name, DEVMODEW* out,
                                                   DEVMODEW* in);
using PFN_PrinterProperties = BOOL (*)(HWND parent, HANDLE printer);
