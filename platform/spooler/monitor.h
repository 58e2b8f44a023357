// The port-monitor and language-monitor interface: MONITORINIT, MONITORREG, MONITOR2.
#pragma once

#include "platform/spooler/winspool.h"
#include "platform/win32/types.h"

using HWND = void*;
using HKEYMONITOR = HANDLE;
using PHANDLE = HANDLE*;
using ACCESS_MASK = DWORD;

// Five DWORDs with no padding, hence the 20 bytes asserted below. Times are in milliseconds. A
// total timeout grows with the request: with a multiplier of 2 and a constant of 500, a read of
// 100 bytes may take 2 * 100 + 500 = 700 ms.
struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;
static_assert(sizeof(COMMTIMEOUTS) == 20);

// Registry callbacks the spooler hands a monitor; keys are under the monitor's own root.
struct MONITORREG {
    DWORD cbSize;
    // These callbacks return the error code itself, not a BOOL with a last error. The table that
    // monitor_load hands out answers ERROR_NOT_SUPPORTED from each of them, so a monitor must cope
    // without its registry settings.
    LONG (*fnRegCreateKey)(HANDLE hcKey, LPCWSTR pszSubKey, DWORD dwOptions, DWORD samDesired, void* pSecurityAttributes,
                           HANDLE* phckResult, LPDWORD pdwDisposition, HANDLE hSpooler);
    LONG (*fnRegOpenKey)(HANDLE hcKey, LPCWSTR pszSubKey, DWORD samDesired, HANDLE* phkResult, HANDLE hSpooler);
    LONG (*fnRegCloseKey)(HANDLE hcKey, HANDLE hSpooler);
    LONG (*fnRegDeleteKey)(HANDLE hcKey, LPCWSTR pszSubKey, HANDLE hSpooler);
    LONG (*fnRegEnumKey)(HANDLE hcKey, DWORD dwIndex, LPWSTR pszName, LPDWORD pcchName, FILETIME* pftLastWriteTime,
                         HANDLE hSpooler);
    LONG (*fnRegQueryInfoKey)(HANDLE hcKey, LPDWORD pcSubKeys, LPDWORD pcbKey, LPDWORD pcValues, LPDWORD pcbValue,
                              LPDWORD pcbData, LPDWORD pcbSecurityDescriptor, FILETIME* pftLastWriteTime,
                              HANDLE hSpooler);
    LONG (*fnRegSetValue)(HANDLE hcKey, LPCWSTR pszValue, DWORD dwType, const BYTE* pData, DWORD cbData,
                          HANDLE hSpooler);
    LONG (*fnRegDeleteValue)(HANDLE hcKey, LPCWSTR pszValue, HANDLE hSpooler);
    LONG (*fnRegEnumValue)(HANDLE hcKey, DWORD dwIndex, LPWSTR pszValue, LPDWORD pcbValue, LPDWORD pType,
                           LPBYTE pData, LPDWORD pcbData, HANDLE hSpooler);
    LONG (*fnRegQueryValue)(HANDLE hcKey, LPCWSTR pszValue, LPDWORD pType, LPBYTE pData, LPDWORD pcbData,
                            HANDLE hSpooler);
};
// Holds for 8-byte pointers only: 4 bytes of cbSize, 4 of padding and ten callbacks make 8 + 10 *
// 8 = 88. A member added, dropped or resized breaks the layout that separately built monitors rely
// on.
static_assert(sizeof(MONITORREG) == 88);

// Filled by monitor_load and passed to the module's InitializePrintMonitor2. The registry root and
// callback pointers both lead into the same LoadedMonitor, so that object must stay in place while
// the monitor may use them.
struct MONITORINIT {
    DWORD cbSize;
    HANDLE hSpooler;
    HKEYMONITOR hckRegistryRoot;
    MONITORREG* pMonitorReg;
    BOOL bLocal;
    LPCWSTR pszServerName;
};
using PMONITORINIT = MONITORINIT*;
static_assert(sizeof(MONITORINIT) == 48);

// A monitor's calls, in an order that is part of the binary interface. For a job the host opens
// the port, then calls StartDocPort, WritePort as often as needed and EndDocPort; ClosePort comes
// when the port stack is closed.
struct MONITOR2 {
    DWORD cbSize;
    BOOL (*pfnEnumPorts)(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                         LPDWORD pcReturned);
    BOOL (*pfnOpenPort)(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle);
    // Used in place of pfnOpenPort when a language monitor is stacked on a port monitor, whose
    // handle and table it receives. A language monitor that leaves this null is refused with
    // ERROR_INVALID_PRINT_MONITOR.
    BOOL (*pfnOpenPortEx)(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName,
                          PHANDLE pHandle, MONITOR2* pMonitor);
    BOOL (*pfnStartDocPort)(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
    // TRUE with nothing written means "not now": the host pauses and offers the same bytes again,
    // up to its retry limit. A partial write moves on by the count given, while FALSE ends the
    // sending.
    BOOL (*pfnWritePort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
    BOOL (*pfnReadPort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
    // Also called after a failed write, but not when StartDocPort itself failed.
    BOOL (*pfnEndDocPort)(HANDLE hPort);
    BOOL (*pfnClosePort)(HANDLE hPort);
    BOOL (*pfnAddPort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pMonitorName);
    BOOL (*pfnAddPortEx)(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE lpBuffer, LPWSTR lpMonitorName);
    BOOL (*pfnConfigurePort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pPortName);
    BOOL (*pfnDeletePort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pPortName);
    BOOL (*pfnGetPrinterDataFromPort)(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                      DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer,
                                      LPDWORD lpcbReturned);
    BOOL (*pfnSetPortTimeOuts)(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);
    BOOL (*pfnXcvOpenPort)(HANDLE hMonitor, LPCWSTR pszObject, ACCESS_MASK GrantedAccess, PHANDLE phXcv);
    DWORD (*pfnXcvDataPort)(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                            PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded);
    BOOL (*pfnXcvClosePort)(HANDLE hXcv);
    // May be null. Otherwise it is called once at unload, before FreeLibrary, while the module's
    // code is still mapped.
    void (*pfnShutdown)(HANDLE hMonitor);
    DWORD (*pfnSendRecvBidiDataFromPort)(HANDLE hPort, DWORD dwAccessBit, LPCWSTR pAction, void* pReqData,
                                         void** ppResData);
};
using LPMONITOR2 = MONITOR2*;
// cbSize with its padding takes 8 bytes and the 19 function pointers 152, together 160.
static_assert(sizeof(MONITOR2) == 160);

// The export of every monitor module.
using InitializePrintMonitor2Function = LPMONITOR2 (*)(PMONITORINIT pMonitorInit, PHANDLE phMonitor);
