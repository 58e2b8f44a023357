// A run list as the replay decodes it from a recorded "C," command, and the graphics-state
// cache's operation that takes it: the replay hands every decoded list over, and nothing is
// drawn from it.
#pragma once

#include "platform/win32/types.h"

struct RunListEntry {
    SHORT start_x;
    SHORT end_x;             // start x plus the run's length
    SHORT y;
};

// Does nothing and answers 0.
int gs_NoOp(const RunListEntry* runs, WORD count);
