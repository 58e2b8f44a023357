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
    HANDLE printerHandle;      // the printer opened for job and port calls
    HANDLE printerOpenEvent;   // set once printerHandle is opened
    DWORD lastPrinterStatus;   // PRINTER_STATUS_* bits of the last port-status push
    HANDLE stopEvent;          // ends the binding's watcher thread
    HANDLE watcherThread;      // joined before the binding is freed
    void* managerModule;       // the loaded status manager
    int (*closeManager)(HANDLE manager);
    // Status-manager entry points the watcher and the binding code use.
    int (*openManager)(LPCWSTR printer, LPCWSTR client, DWORD mode, HANDLE* manager);
    int (*getPrinterStatusW)(HANDLE manager, LPCWSTR name, LPBYTE buffer, DWORD size, LPDWORD needed);
    int (*setNotificationEventEx)(HANDLE manager, DWORD count, LPCSTR names, const HANDLE* events, LPDWORD cookie);
    int (*killNotificationEvent)(HANDLE manager, DWORD cookie);
    struct LmPortContext* port;  // the port the binding belongs to
    DWORD watcherThreadId;
    LONG watcherRemoving;  // the watcher unlinks the binding itself and must not be joined by it
};

// A job sent on the port and not yet finished.
constexpr DWORD LM_RECORD_START_PUBLISHED = 0x1;
constexpr DWORD LM_RECORD_LAST_PAGE_TOLD = 0x10;
// The job's data did not all reach the port: no one tells the spooler its last page left.
constexpr DWORD LM_RECORD_NOT_SENT = 0x20;
constexpr DWORD LM_RECORD_FINISHED = 0x100;  // the printer's job table says the job is done

struct LmJobRecord {
    LmJobRecord* next;
    DWORD jobId;
    LmPrinterBinding* binding;
    char jcid[81];   // the id stored when the job's data starts
    char jcid2[81];  // the id stored when the job ends
    DWORD flags;
};

// A "PrintingJobInfo2" record waiting in the port's queue: the first entry mirrors the value
// being published, later ones are starts that came while it was not yet ended.
struct LmQueuedJobInfo {
    LmQueuedJobInfo* next;
    BYTE record[320];
    DWORD flags;
    LONG holdsRecord;  // cleared once an end record replaced the value this entry stood for
};
