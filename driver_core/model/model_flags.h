// The model's capability flags: the three flag words of the model data and the test of one flag.
#pragma once

#include "platform/win32/types.h"

struct DddContext;
struct DddImage;

// 1 and the three flag words (item 26; item 39's first two entries from data format 0x1600
// on); 0 for a null argument.
int ddd_GetModelFlags(DddContext* context, DWORD words[3]);
// 1 when the flag is set: 0xFFFF0000 + n names flag n (bit n of the 96), any other value is
// a mask on word 0.
int ddd_TestModelFlag(const DWORD words[3], DWORD flag);
// The same test on the model data of a context, or of a loaded primary image.
BOOL ddd_HasModelFlag(DddContext* context, DWORD flag);

// The print-time entry component, for a model with capability flag 43: 1 with installed = 1
// when its in-process object can be made (and is released again), else 0; 0 for a null
// argument. The rendering module answers not installed without asking.
constexpr DWORD kFlagEntryComponent = 0xFFFF0000u + 43;
int ProbeComFeature(DddContext* context, int* installed);
BOOL ddd_ImageHasModelFlag(DddImage* primary, DWORD flag);
