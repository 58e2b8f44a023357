// The printer's status-monitor key: its base text, kept in the printer's data.
#pragma once

#include "platform/win32/types.h"

struct DddContext;

constexpr UINT STR_STATUS_MONITOR_BASE_VALUE = 5323;  // the printer-data value that holds the text
constexpr DWORD kStatusMonitorKeyChars = 260;

// The model's per-user registry base followed by the printer's identity in 32 upper-case
// hexadecimal digits (made and stored first when the printer has none), stored as REG_SZ
// under string 5323 through a handle opened by the printer's name with full access; the text
// goes to `out` too when given (kStatusMonitorKeyChars). 1 on success; 0 when the model
// data gives no registry base or the text cannot be stored.
int CreateStatusMonitorBaseKey(HANDLE printer, DddContext* context, WCHAR* out);

// The stored text (at most kStatusMonitorKeyChars with its terminator): 1, or 0 when none.
int ReadStatusMonitorBaseKey(HANDLE printer, WCHAR* out);
