// A printer bound on a port: its status-manager connection, flags and model mask.
#pragma once

#include "platform/win32/types.h"

using LmUpdatePrinterStatusA = int (*)(HANDLE manager, LPCSTR name, const BYTE* data, DWORD size);
using LmGetPrinterStatusA = int (*)(HANDLE manager, LPCSTR name, LPBYTE buffer, DWORD size, LPDWORD needed);

constexpr DWORD LM_BINDING_SERVED = 0x1;    // served once in this publication (publish type 5)
constexpr DWORD LM_BINDING_BIDI_OFF = 0x2;  // bidirectional support switched off: skipped, counts as served

struct LmPrinterBinding {
    LmPrinterBinding* next;
    LPWSTR printerName;
    HANDLE manager;
    LmUpdatePrinterStatusA updatePrinterStatus;
    LmGetPrinterStatusA getPrinterStatus;
    DWORD flags;
    ULONGLONG modelMask;
    LONG terminated;  // the manager asked to stop being fed
};

// A job sent on the port and not yet finished.
struct LmJobRecord {
    LmJobRecord* next;
    DWORD jobId;
    LmPrinterBinding* binding;
};
