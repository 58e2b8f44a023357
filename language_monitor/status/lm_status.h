// The port's status values: the StatusVariableTable rows, their lookup, change test and
// publication to the printers bound on the port.
#pragma once

#include "language_monitor/port/lm_port_context.h"
#include "language_monitor/status/lm_binding.h"

constexpr ULONGLONG LM_ALL_MODELS = 0xFFFFFFFFFFFFFFFFULL;
constexpr ULONGLONG LM_MODELS_BUT_32_TO_35 = 0xFFFFFFF0FFFFFFFFULL;
constexpr ULONGLONG LM_SUPPORTED_MODEL = 0x0000001000000000ULL;  // model bit 36

// Row flags.
constexpr DWORD LM_VAR_RESEND = 0x1;
constexpr DWORD LM_VAR_KEEP = 0x2;
constexpr DWORD LM_VAR_ALWAYS_STORE = 0x10;
constexpr DWORD LM_VAR_JOB_START = 0x100;
constexpr DWORD LM_VAR_JOB_END = 0x200;

// Refresh classes.
constexpr DWORD LM_REFRESH_DEVICE_STATUS = 0x1;
constexpr DWORD LM_REFRESH_DEVICE_CONFIG = 0x2;
constexpr DWORD LM_REFRESH_OPTIONS = 0x4;
constexpr DWORD LM_REFRESH_PANEL = 0x8;
constexpr DWORD LM_REFRESH_SERVICE_TAG = 0x10;
constexpr DWORD LM_REFRESH_PANEL_LANGUAGE = 0x20;

struct StatusVariable {
    const char* name;
    ULONGLONG models;
    BYTE* data;
    LONG size;  // -1 counted array, 0 never published
    DWORD elementSize;
    DWORD publishType;
    LONG dirty;
    DWORD refreshClass;
    DWORD flags;
};

constexpr int LM_STATUS_ROWS = 54;

struct LmStatusTable {
    StatusVariable rows[LM_STATUS_ROWS + 1];  // ends with a row whose name is null
};

// The template rows, in their order.
extern const StatusVariable kStatusVariableTable[LM_STATUS_ROWS + 1];

// The port's copy of the table, empty; false when memory runs out.
bool LmCreateStatusTable(LmPortContext* port);
void LmFreeStatusTable(LmPortContext* port);

StatusVariable* FindStatusVariable(const char* name, LmStatusTable* table, LmPortContext* port, bool allocate);
StatusVariable* LookupStatusVariable(const char* name, LmStatusTable* table, LmPortContext* port);
StatusVariable* LookupStatusVariableForBinding(const char* name, LmStatusTable* table, LmPrinterBinding* binding,
                                               LmPortContext* port);
LONG StatusVariableSize(const StatusVariable* row);
int StoreStatusVariable(StatusVariable* row, const BYTE* bytes, bool force);
int PublishStatusVariables(LmPortContext* port);
int RepublishToBinding(LmPortContext* port, LmPrinterBinding* binding);
void MarkAllForRepublish(LmStatusTable* table);
DWORD RefreshClassesOf(const char* names, LmPrinterBinding* binding, LmPortContext* port);

// The writer pattern in one call: store under the channel lock and mark the row dirty when
// the value changed. True when it changed.
bool LmWriteStatusValue(LmPortContext* port, const char* name, const void* bytes, DWORD size);
// The stored bytes of a value, or NULL.
const BYTE* LmStatusValue(LmPortContext* port, const char* name);

// Sets and clears bits of "PrinterExtStatus"; the row becomes dirty only when it changed.
void LmChangePrinterExtStatus(LmPortContext* port, DWORD set, DWORD clear);
// Sets and clears bits of the manager's "JobStatus" for the current binding.
void UpdateJobStatusBits(LmPortContext* port, DWORD set, DWORD clear);
DWORD LmStatusWord(LmPortContext* port, const char* name);

void LmSetPrinterStatus(LmPortContext* port, DWORD word0, DWORD word1, DWORD word2);
DWORD LmPrinterStatusWord(LmPortContext* port, int word);
// Sends changed values to the bound status managers.
void LmPublishStatus(LmPortContext* port);
// Pushes the port's status to the spooler; 0 when any push failed.
int PushPortStatusAll(LmPortContext* port);
