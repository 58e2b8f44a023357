// The printer's default DEVMODE brought into a caller's buffer in the current form.
#pragma once

#include "platform/spooler/winspool.h"
#include "platform/win32/types.h"

struct DddContext;

// The printer's default DEVMODE (or the model's, when it has none) converted into out (size
// bytes); the PRINTER_INFO_2 record (GlobalFree) with pDevMode pointing at out, or null.
PRINTER_INFO_2W* dm_ValidateForPrinter(HANDLE printer, DddContext* context, void* out, DWORD size, BOOL* converted);
