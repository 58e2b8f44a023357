// The feed note of the layout's paper dialog: which string tells how to load the paper.
#pragma once

#include "platform/win32/types.h"

// The note's string for paper (setting 8), orientation (7) and settings 328 and 437: 441 or
// 442 (748 or 749 for a model with flag 5), -3 for a combination that shows no note.
int ChooseFeedNoteString(LONG paper, LONG orientation, LONG setting_328, LONG setting_437, bool model_flag_5);
