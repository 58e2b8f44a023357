// Printer data of the spooler (Get/Set/DeletePrinterDataW), access rights of printer handles,
// and the per-printer write batch that makes a group of values change together or not at all.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// A value the printer's data lacks is asked of the monitor of the printer's port (its
// GetPrinterDataFromPort), in this process when it holds the port open, else through the
// spooler host: the answer is the monitor's last error (ERROR_SUCCESS when it succeeded), with
// the buffer and *pcbNeeded as the monitor left them and *pType untouched. ERROR_FILE_NOT_FOUND
// when no monitor serves the port; RPC_S_SERVER_UNAVAILABLE when the host broke off.
DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded);
DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
// The same values under a key of the printer: "PrinterDriverData" is the key of the
// functions above, and any other ("DsDriver", "DsSpooler\\Sub") is a sub-key of the
// printer's data of its own. A missing or empty key name is ERROR_INVALID_PARAMETER.
DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded);
DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                        DWORD cbData);
// Values of "PrinterDriverData" in name order: index from 0; ERROR_NO_MORE_ITEMS past the last.
DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName, LPDWORD pcbValueName,
                       LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData);
}

namespace spooler {

// Whether the process's user administers the printers (tests set it; true by default).
// A user who does not gets ERROR_ACCESS_DENIED when asking OpenPrinterW for more than use.
void set_user_is_administrator(bool administrator);
bool access_granted(DWORD desired_access);

// Starts a batch of writes to one printer's data: other writers wait (in this process and
// in others) until it ends, and readers keep seeing the values from before it. Writes and
// deletes through the handle are held back until printer_data_end(commit = true) stores
// them all at once; commit = false drops them. Nested batches are not allowed. A reader
// that needs several values to agree reads them inside a batch of its own (any handle).
bool printer_data_begin(HANDLE printer);
bool printer_data_end(HANDLE printer, bool commit);

// Tests: the n-th SetPrinterDataW from now fails with ERROR_WRITE_FAULT (0: none).
void printer_data_fail_write(int n);

}  // namespace spooler
