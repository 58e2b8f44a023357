// The escapes DrvEscape answers: the standard escapes, the page-mark escapes' query answers and
// the private escapes between the driver's two modules (driver_core/base/private_escape.h).
// Every escape's input is outside input: any application may send any code on its printer DC,
// so every record is read only within cjIn and every answer written only within cjOut.
#pragma once

#include "platform/win32/types.h"
#include "render/pdev.h"

// QUERYESCSUPPORT of `escape`, from the same tables as the escapes; `pdev` may be null.
ULONG esc_QuerySupport(const PDEV* pdev, ULONG escape);
// SETCOPYCOUNT and GETTECHNOLOGY; `handled` false for any other code.
ULONG esc_Standard(PDEV* pdev, ULONG escape, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut, bool* handled);
// A page-mark escape (4209 to 4216): 1 done, 0 not available, or its negative code.
LONG esc_PageMark(PDEV* pdev, ULONG code, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
// A private escape: 1 done, -1 refused, 0 for a code that is not one.
LONG esc_Private(PDEV* pdev, ULONG code, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);

// The records of the private escapes, each in its file.
LONG esc_GetPageFrame(PDEV* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
LONG esc_SetMarkOrigin(PDEV* pdev, ULONG cjIn, const void* pvIn);
LONG esc_SetPaperRegion(PDEV* pdev, ULONG cjIn, const void* pvIn);
LONG esc_GetJobTexts(PDEV* pdev, ULONG cjOut, void* pvOut);
LONG esc_SetJobTexts(PDEV* pdev, ULONG cjIn, const void* pvIn);
LONG esc_SetJobHeaders(PDEV* pdev, ULONG cjIn, const void* pvIn);
LONG esc_SetDocName(PDEV* pdev, ULONG cjIn, const void* pvIn);
LONG esc_SetFaxSendList(PDEV* pdev, ULONG cjIn, const void* pvIn);
// Replaces a held block with a copy of `length` bytes (none for 0): 1, or -1 without memory
// (the old block is released either way).
LONG esc_ReplaceBlock(PDEV* pdev, HeldBlock* block, ULONG length, const void* bytes);
