// The spooler wrappers of the device channel: writes cut into pieces the spooler takes, and
// the second raw spool jobs of further destinations.
#pragma once

#include "platform/win32/types.h"

// The largest piece one WritePrinter call is given.
constexpr DWORD kSpoolerPieceBytes = 1000000;

// Whether the channel holds a spooler handle to write to.
bool spl_IsHandle(HANDLE printer);
// Writes `length` bytes in pieces of exactly 1,000,000 bytes and one last piece of the rest;
// the sum written goes to `out_written`. A failed or short piece before the last ends the
// write with failure and a count of 0. FALSE without a handle, or without bytes to write.
BOOL spl_Write(HANDLE printer, const BYTE* bytes, DWORD length, DWORD* out_written);
// Opens a second spool job on the printer of `printer` by its name (GetPrinterW level 1):
// the document `document_name` (cut to 256 characters) of data type "RAW", a page started.
// The new job's handle, or null when the printer's name cannot be read or the job cannot be
// opened: never `printer` itself, whose job would then take another destination's data.
HANDLE spl_OpenRawJob(HANDLE printer, const WCHAR* document_name);
// Ends the page and the document of a second job and closes its handle; TRUE only when all
// three succeed.
BOOL spl_EndRawJob(HANDLE job);
