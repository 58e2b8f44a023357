// The colour state of one page: what the image analysis looks for on it and what it found.
#pragma once

#include "platform/win32/types.h"
#include "render/job_records.h"

constexpr WORD kMostPageColours = 15;
constexpr DWORD kUnusedColourSlot = 0xFFFFFF;

// Sets the record up for a page: analysis on when `analyse` is non-zero, no colours found yet,
// the colour limit and the option, every slot unused. -1 without a record or for a limit
// above 15.
int job_InitPageAttributes(PageAttributeRecord* record, int analyse, WORD colour_limit, DWORD option);
// Stops the colour analysis for the rest of the page (after a raster block the page-mark escape
// drew); the rest is kept. -1 without a record.
int job_ResetMarkRecord(PageAttributeRecord* record);
// The colour byte a replayed page starts with: for colour class 2 with the analysis on, the
// colours found times 16 plus 2; otherwise the class. -1 without a record or output.
int job_PageColourByte(const PageAttributeRecord* record, BYTE colour_class, BYTE* out);
