// The diagnostics trace: configuration from "dorvkz.cfg" in the module directory, entry and
// exit lines of the exports, DEVMODE and item dumps, and formatted lines.
#pragma once

#include "platform/win32/devmode.h"
#include "platform/win32/types.h"

// Bits of the flag word.
constexpr DWORD LOG_ENABLED = 0x1;
constexpr DWORD LOG_ENTRY_EXIT = 0x2;
constexpr DWORD LOG_DEVMODE = 0x4;
constexpr DWORD LOG_DMFIELDS = 0x8;
constexpr DWORD LOG_ITEMS_PUBLIC = 0x10;   // FuncIDs 1-25
constexpr DWORD LOG_ITEMS_PRIVATE = 0x20;  // FuncIDs 257-471
constexpr DWORD LOG_CATEGORY_MASK = 0x1F0000;
constexpr DWORD LOG_TO_DEBUGGER = 0x80000000;

// Item-dump categories of the callers.
constexpr DWORD LOG_CAT_ENABLE_PDEV = 0x10000;
constexpr DWORD LOG_CAT_RESET_PDEV = 0x20000;
constexpr DWORD LOG_CAT_DOCUMENT_EVENT = 0x30000;
constexpr DWORD LOG_CAT_DOCUMENT_PROPERTIES = 0x40000;
constexpr DWORD LOG_CAT_START_DOC = 0x80000;
constexpr DWORD LOG_CAT_START_PAGE = 0x100000;

constexpr int kLogItemListSize = 256;
struct LogItemList {
    WORD items[kLogItemListSize];
    WORD count;
};

// Configuration.
DWORD log_GetFlags();
const LogItemList* log_GetItemList();
// New zero-filled 261-character path of "dorvkz.cfg" in the module directory, or null.
WCHAR* log_GetConfigPath();
int log_ReadConfig();
int log_LoadItemList();
int log_LoadConfig();
int log_IsEnabled();

// The directory the trace files go to: "c:\DEBUG_LOG\WIN2000" unless set (a Windows path,
// created on demand with owner-only rights). Null goes back to the default; the path of a
// process is fixed once a trace file has been opened.
void log_SetTraceDirectory(LPCWSTR directory);

// The trace file.
int log_EnsureDirectory(LPCWSTR path);
int log_MakeTracePath(LPCWSTR file_name);
HANDLE log_OpenTraceFile(LPCWSTR path);
int log_AcquireTraceFile();
int log_ReleaseTraceFile();
// The trace file name of this module ("\DDI_PRNUI_TRACE_LOG.txt" or "\DDI_UM_TRACE_LOG.txt").
LPCWSTR log_TraceFileName();

// Writers; each answers 1 written (or tracing off), 0 not. Tracing never changes a result.
int log_WriteLine(LPCWSTR line);
int log_Print(LPCWSTR format, ...);
int log_TraceIn(LPCWSTR function_name);
int log_TraceOut(LPCWSTR format, ...);

// Dumps.
int log_DumpPublicDevmode(LPCWSTR title, const DEVMODEW* devmode);
int log_DumpPrivateItem(LPCWSTR title, const void* devmode_buffer, WORD func_id);
int log_DumpDmFields(LPCWSTR title, const DEVMODEW* devmode);
int log_DumpItem(WORD func_id, const void* devmode_buffer, const void* settings_block);
int log_DumpItems(DWORD category, LPCWSTR title, const void* devmode_buffer, const void* settings_block);

// Forgets the configuration, the trace path and the open file (tests start each case fresh).
void log_Reset();

// The optional extension's entry points: absent in this package.
struct ExtResult {
    DWORD size;
    void* buffer;
};
int ext_Unavailable();
int ext_Unavailable2();
int ext_FreeResult(ExtResult* result);
