// Printer, job and port functions of the spooler, with their Windows x64 records.
#pragma once

#include "platform/win32/devmode.h"
#include "platform/win32/types.h"

using HWND = void*;  // as platform/win32/message_box.h has it

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    DEVMODEW* pDevMode;
    DWORD DesiredAccess;
};
static_assert(sizeof(PRINTER_DEFAULTSW) == 24);

struct PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    DEVMODEA* pDevMode;
    DWORD DesiredAccess;
};
static_assert(sizeof(PRINTER_DEFAULTSA) == 24);

struct PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
};
static_assert(sizeof(PRINTER_INFO_1W) == 32);

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    DEVMODEW* pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2W) == 136);

struct PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    DEVMODEA* pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2A) == 136);
static_assert(offsetof(PRINTER_INFO_2A, Attributes) == 104);

struct PRINTER_INFO_5W {
    LPWSTR pPrinterName;
    LPWSTR pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
};
static_assert(sizeof(PRINTER_INFO_5W) == 32);

struct PORT_INFO_1W {
    LPWSTR pName;
};
struct PORT_INFO_2W {
    LPWSTR pPortName;
    LPWSTR pMonitorName;
    LPWSTR pDescription;
    DWORD fPortType;
    DWORD Reserved;
};
static_assert(sizeof(PORT_INFO_2W) == 32);

struct PORT_INFO_3W {
    DWORD dwStatus;
    LPWSTR pszStatus;
    DWORD dwSeverity;
};
static_assert(sizeof(PORT_INFO_3W) == 24);

struct DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};
static_assert(sizeof(DOC_INFO_1W) == 24);

struct DOC_INFO_2W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
    DWORD dwMode;
    DWORD JobId;
};
static_assert(sizeof(DOC_INFO_2W) == 32);

struct DOC_INFO_3W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
    DWORD dwFlags;
};
static_assert(sizeof(DOC_INFO_3W) == 32);

struct JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};
static_assert(sizeof(JOB_INFO_1W) == 96);

struct JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    DEVMODEW* pDevMode;
    LPWSTR pStatus;
    void* pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_2W) == 160);

constexpr DWORD PRINTER_ENUM_LOCAL = 0x2;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x4;
constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x8;
constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x10;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x40;
constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x800;
constexpr DWORD PRINTER_ACCESS_USE = 0x8;
constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x4;
constexpr DWORD PRINTER_ALL_ACCESS = 0x000F000C;
constexpr DWORD SERVER_ACCESS_ADMINISTER = 0x1;

constexpr DWORD PRINTER_CONTROL_PAUSE = 1;
constexpr DWORD PRINTER_CONTROL_RESUME = 2;
constexpr DWORD PRINTER_CONTROL_PURGE = 3;
constexpr DWORD PRINTER_CONTROL_SET_STATUS = 4;

constexpr DWORD JOB_CONTROL_PAUSE = 1;
constexpr DWORD JOB_CONTROL_RESUME = 2;
constexpr DWORD JOB_CONTROL_CANCEL = 3;
constexpr DWORD JOB_CONTROL_RESTART = 4;
constexpr DWORD JOB_CONTROL_DELETE = 5;
constexpr DWORD JOB_CONTROL_SENT_TO_PRINTER = 6;
constexpr DWORD JOB_CONTROL_LAST_PAGE_EJECTED = 7;

constexpr DWORD JOB_STATUS_PAUSED = 0x1;
constexpr DWORD JOB_STATUS_ERROR = 0x2;
constexpr DWORD JOB_STATUS_DELETING = 0x4;
constexpr DWORD JOB_STATUS_SPOOLING = 0x8;
constexpr DWORD JOB_STATUS_PRINTING = 0x10;
constexpr DWORD JOB_STATUS_OFFLINE = 0x20;
constexpr DWORD JOB_STATUS_PAPEROUT = 0x40;
constexpr DWORD JOB_STATUS_PRINTED = 0x80;
constexpr DWORD JOB_STATUS_DELETED = 0x100;
constexpr DWORD JOB_STATUS_BLOCKED_DEVQ = 0x200;
constexpr DWORD JOB_STATUS_USER_INTERVENTION = 0x400;
constexpr DWORD JOB_STATUS_RESTART = 0x800;
constexpr DWORD JOB_STATUS_COMPLETE = 0x1000;

constexpr DWORD PORT_TYPE_WRITE = 0x1;
constexpr DWORD PORT_TYPE_READ = 0x2;
constexpr DWORD PORT_TYPE_REDIRECTED = 0x4;
constexpr DWORD PORT_TYPE_NET_ATTACHED = 0x8;

constexpr DWORD PRINTER_STATUS_PAUSED = 0x1;
constexpr DWORD PRINTER_STATUS_ERROR = 0x2;
constexpr DWORD PRINTER_STATUS_PENDING_DELETION = 0x4;
constexpr DWORD PRINTER_STATUS_PAPER_JAM = 0x8;
constexpr DWORD PRINTER_STATUS_PAPER_OUT = 0x10;
constexpr DWORD PRINTER_STATUS_MANUAL_FEED = 0x20;
constexpr DWORD PRINTER_STATUS_PAPER_PROBLEM = 0x40;
constexpr DWORD PRINTER_STATUS_OFFLINE = 0x80;
constexpr DWORD PRINTER_STATUS_IO_ACTIVE = 0x100;
constexpr DWORD PRINTER_STATUS_BUSY = 0x200;
constexpr DWORD PRINTER_STATUS_PRINTING = 0x400;
constexpr DWORD PRINTER_STATUS_OUTPUT_BIN_FULL = 0x800;
constexpr DWORD PRINTER_STATUS_NOT_AVAILABLE = 0x1000;
constexpr DWORD PRINTER_STATUS_WAITING = 0x2000;
constexpr DWORD PRINTER_STATUS_PROCESSING = 0x4000;
constexpr DWORD PRINTER_STATUS_INITIALIZING = 0x8000;
constexpr DWORD PRINTER_STATUS_WARMING_UP = 0x10000;
constexpr DWORD PRINTER_STATUS_TONER_LOW = 0x20000;
constexpr DWORD PRINTER_STATUS_NO_TONER = 0x40000;
constexpr DWORD PRINTER_STATUS_PAGE_PUNT = 0x80000;
constexpr DWORD PRINTER_STATUS_USER_INTERVENTION = 0x100000;
constexpr DWORD PRINTER_STATUS_OUT_OF_MEMORY = 0x200000;
constexpr DWORD PRINTER_STATUS_DOOR_OPEN = 0x400000;
constexpr DWORD PRINTER_STATUS_SERVER_UNKNOWN = 0x800000;
constexpr DWORD PRINTER_STATUS_POWER_SAVE = 0x1000000;

constexpr DWORD PORT_STATUS_OFFLINE = 1;
constexpr DWORD PORT_STATUS_PAPER_JAM = 2;
constexpr DWORD PORT_STATUS_PAPER_OUT = 3;
constexpr DWORD PORT_STATUS_OUTPUT_BIN_FULL = 4;
constexpr DWORD PORT_STATUS_PAPER_PROBLEM = 5;
constexpr DWORD PORT_STATUS_NO_TONER = 6;
constexpr DWORD PORT_STATUS_DOOR_OPEN = 7;
constexpr DWORD PORT_STATUS_USER_INTERVENTION = 8;
constexpr DWORD PORT_STATUS_OUT_OF_MEMORY = 9;
constexpr DWORD PORT_STATUS_TONER_LOW = 10;
constexpr DWORD PORT_STATUS_WARMING_UP = 11;
constexpr DWORD PORT_STATUS_POWER_SAVE = 12;

constexpr DWORD PORT_STATUS_TYPE_ERROR = 1;
constexpr DWORD PORT_STATUS_TYPE_WARNING = 2;
constexpr DWORD PORT_STATUS_TYPE_INFO = 3;

extern "C" {
// A printer name, or ",XcvPort <port>" / ",XcvMonitor <monitor>" for the port's data exchange.
BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
BOOL ClosePrinter(HANDLE hPrinter);
// A new printer (level 2; its name, driver and port must be given and known): the driver's
// DrvPrinterEvent INITIALIZE sets it up, and when the driver refuses the printer is removed
// again and the call fails. The answer is a handle with full access, or null.
HANDLE AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
// A connection to a printer the store holds: the driver's DrvPrinterEvent ADD_CONNECTION.
BOOL AddPrinterConnectionW(LPWSTR pName);
// Levels 2, 8 and 9 hand their DEVMODE to the driver's DrvConvertDevMode before it is kept;
// GetPrinterW of a printer that has none asks the driver for its default (and keeps it).
// Level 9 (the user's DEVMODE) is the printer's own here. GetPrinterW answers levels 1, 2, 5,
// 8 and 9.
BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);
BOOL EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
BOOL SetPortW(LPWSTR pName, LPWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo);
BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned);
// A document of the application: spooled into a new job of the printer, queued at its end.
// Level 1 only, data type "RAW" (none: the printer's); answers the job id, or 0.
DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
BOOL StartPagePrinter(HANDLE hPrinter);
BOOL EndPagePrinter(HANDLE hPrinter);
// Appends to the spool file of the handle's job; `*pcWritten` says how much was taken.
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
BOOL EndDocPrinter(HANDLE hPrinter);
// Deletes the handle's job; so does ClosePrinter for a job not ended.
BOOL AbortPrinter(HANDLE hPrinter);
// The driver's DrvDeviceCapabilities for the printer named pDevice (pPort is not used);
// -1 when the printer or its driver cannot be reached.
int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode);
// The driver's DrvDocumentProperties for the printer (the handle, or when null the printer
// named pDeviceName); -1 when the printer or its driver cannot be reached.
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         DEVMODEW* pDevModeInput, DWORD fMode);
// The driver's DrvAdvancedDocumentProperties for the printer, its sheet owned by hWnd; -1
// when the printer or its driver cannot be reached.
LONG AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                                 DEVMODEW* pDevModeInput);
// The driver's PrinterProperties sheet of the printer, owned by hWnd; FALSE when the printer or
// its driver cannot be reached.
BOOL PrinterPropertiesW(HWND hWnd, HANDLE hPrinter);
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);

// The ANSI forms over the wide calls: texts in the ANSI code page, DEVMODEs as DEVMODEA.
BOOL OpenPrinterA(LPSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSA* pDefault);
// Level 2 only, sizes as the wide call's: what a first call with no buffer asks for fits.
BOOL EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                   LPDWORD pcReturned);
}
