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
