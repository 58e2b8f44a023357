// The monitor's entry points in its MONITOR2 table.
#pragma once

#include "platform/spooler/monitor.h"

BOOL LmOpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                  MONITOR2* pMonitor);
BOOL LmStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL LmWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL LmReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL LmEndDocPort(HANDLE hPort);
BOOL LmClosePort(HANDLE hPort);
BOOL LmGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                              LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned);
void LmShutdown(HANDLE hMonitor);

// The control requests other than 0 (cancel, reset, device id and the rest).
BOOL LmControlRequest(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer,
                      LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned);
// Value-name requests (control id 0).
BOOL LmValueRequest(HANDLE hPort, LPWSTR pValueName, LPWSTR lpInBuffer, DWORD cbInBuffer, LPWSTR lpOutBuffer,
                    DWORD cbOutBuffer, LPDWORD lpcbReturned);
