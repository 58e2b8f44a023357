// The rendering module's pieces of PJL: the job trailer's parts and the values written into a
// job header the user-interface module prebuilt, at the offsets of its placeholders. The writers
// go through the settings core's bounded output (a zero byte follows what they write).
#pragma once

#include "driver_core/job_header/pjl_header.h"
#include "platform/win32/types.h"

struct DddContext;

// Sizes of the pieces, without the zero byte.
int pjl_GetTrailerSize();  // universal exit, "@EOJO", LF
int pjl_GetUelSize();      // universal exit
int pjl_GetEndSize();      // "@PJL EOJ", LF
// The bytes written, or the writers' negative error.
int pjl_WriteTrailer(PjlOutput* out);
int pjl_WriteTrailerStart(PjlOutput* out);
int pjl_WriteTrailerEnd(PjlOutput* out);

// Overwrite the placeholder at `offset` of the `length` bytes of a prebuilt header; no
// terminator or line end is added. Nothing for an offset of 0, or for a text that would not end
// inside the header (0 either way; the header stays as it was).
// "@PJL SET ZQRSIDE2START=" and the value in five places.
int pjl_PatchSide2Start(SHORT value, DWORD offset, BYTE* header, DWORD length);
// `@PJL SET JOBATTR="@BKTP=<n>"` with model flag bits 0x40000, else "@BKTP=<n>".
int pjl_PatchBookletAttribute(DddContext* model, WORD value, DWORD offset, BYTE* header, DWORD length);
