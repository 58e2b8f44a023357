// The one colour-set operation the job composition calls across the layers: the colours of a
// second replayed page added to the first's, so that a sheet side's colour covers both.
#pragma once

#include "platform/win32/types.h"
#include "render/job_records.h"

// Adds `count` colours in turn, stopping once the set is inactive; 0 or -1.
int img_AddColorsToSet(PageAttributeRecord* set, const DWORD* colours, DWORD count);
