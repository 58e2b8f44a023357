// The per-printer status manager ("QOTRAZ.DLL"): named values per printer shared by every
// process of the machine, change notification, and requests routed to the language monitor.
#pragma once

#include "platform/win32/types.h"

using HWND = void*;

// Results of every entry point.
constexpr int SM_OK = 0;
constexpr int SM_ERROR = -19;
constexpr int SM_MORE_DATA = -33;       // the value did not fit; the needed size is set
constexpr int SM_BUFFER_TOO_SMALL = -36; // no buffer, or one too small for a wide read
constexpr int SM_BUSY = -38;

// Open modes.
constexpr DWORD SM_MODE_PROVIDER = 1;       // the language monitor, client "\\.\wjlmon"
constexpr DWORD SM_MODE_STATUS_WINDOW = 3;
constexpr DWORD SM_MODE_SETTING_UTILITY = 8;
// The spooler service, which holds the printer's port: the requests of clients are served by
// the router of its process even before the language monitor has bound as provider.
constexpr DWORD SM_MODE_SPOOLER = 0x100;

#define STATUS_MANAGER_EXPORT extern "C" __attribute__((visibility("default")))

STATUS_MANAGER_EXPORT int OpenManagerExW(LPCWSTR printer, LPCWSTR client, DWORD mode, HANDLE* manager);
STATUS_MANAGER_EXPORT int OpenManagerExA(LPCSTR printer, LPCSTR client, DWORD mode, HANDLE* manager);
STATUS_MANAGER_EXPORT int CloseManager(HANDLE manager);

STATUS_MANAGER_EXPORT int GetPrinterStatusA(HANDLE manager, LPCSTR name, LPBYTE buffer, DWORD size, LPDWORD needed);
STATUS_MANAGER_EXPORT int GetPrinterStatusDirectA(HANDLE manager, LPCSTR name, LPBYTE buffer, DWORD size,
                                                  LPDWORD needed);
// Text fields of the known records come back as wide text.
STATUS_MANAGER_EXPORT int GetPrinterStatusW(HANDLE manager, LPCWSTR name, LPBYTE buffer, DWORD size, LPDWORD needed);

STATUS_MANAGER_EXPORT int UpdatePrinterStatusA(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size);
STATUS_MANAGER_EXPORT int UpdatePrinterStatusW(HANDLE manager, LPCWSTR name, const BYTE* data, DWORD size);

// A request answered by the language monitor at once; its answer is the result.
STATUS_MANAGER_EXPORT int SetPrinterStatusDirectA(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size);
STATUS_MANAGER_EXPORT int SetPrinterStatusDirectW(HANDLE manager, LPCWSTR name, const BYTE* data, DWORD size);

// A request answered later: 0 while pending; the answer is posted (message) or signalled
// (event), then taken with ResSetPrinterStatus.
STATUS_MANAGER_EXPORT int SetReqPrinterStatusMsgW(HANDLE manager, LPCWSTR name, const BYTE* data, DWORD size,
                                                  HWND window, UINT message, LPDWORD cookie);
STATUS_MANAGER_EXPORT int SetReqPrinterStatusMsgA(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size,
                                                  HWND window, UINT message, LPDWORD cookie);
STATUS_MANAGER_EXPORT int SetReqPrinterStatusEventW(HANDLE manager, LPCWSTR name, const BYTE* data, DWORD size,
                                                    HANDLE event, LPDWORD cookie);
STATUS_MANAGER_EXPORT int SetReqPrinterStatusEventA(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size,
                                                    HANDLE event, LPDWORD cookie);
STATUS_MANAGER_EXPORT int ResSetPrinterStatus(HANDLE manager, DWORD cookie, LONG* result);

// One message or event per changed value among the names.
STATUS_MANAGER_EXPORT int SetNotificationMsgW(HANDLE manager, LPCWSTR name, HWND window, UINT message, LPDWORD cookie);
STATUS_MANAGER_EXPORT int SetNotificationMsgA(HANDLE manager, LPCSTR name, HWND window, UINT message, LPDWORD cookie);
STATUS_MANAGER_EXPORT int SetNotificationMsgExW(HANDLE manager, DWORD count, LPCWSTR names, HWND window,
                                                const UINT* messages, LPDWORD cookie);
STATUS_MANAGER_EXPORT int SetNotificationMsgExA(HANDLE manager, DWORD count, LPCSTR names, HWND window,
                                                const UINT* messages, LPDWORD cookie);
STATUS_MANAGER_EXPORT int SetNotificationEventA(HANDLE manager, LPCSTR name, HANDLE event, LPDWORD cookie);
STATUS_MANAGER_EXPORT int SetNotificationEventExA(HANDLE manager, DWORD count, LPCSTR names, const HANDLE* events,
                                                  LPDWORD cookie);
STATUS_MANAGER_EXPORT int KillNotificationMsg(HANDLE manager, DWORD cookie);
STATUS_MANAGER_EXPORT int KillNotificationEvent(HANDLE manager, DWORD cookie);

// Writes a value under HKEY_LOCAL_MACHINE; only below "SOFTWARE\QUARN_P2\Status Monitor".
STATUS_MANAGER_EXPORT int RegSetValueHKLM(LPCSTR key, LPCSTR name, DWORD type, const BYTE* data, DWORD size);

// The provider's process says how requests reach the language monitor: the value name
// (a request prefix and the printer name) and the request bytes in, the monitor's answer out.
using StatusManagerRouter = LONG (*)(void* context, LPCWSTR printer, LPCWSTR value_name, const BYTE* data,
                                     DWORD size);
STATUS_MANAGER_EXPORT void StatusManagerSetRouter(StatusManagerRouter router, void* context);
