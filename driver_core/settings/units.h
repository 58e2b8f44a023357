// The units a sheet shows settings in: the unit flags of the model and the locale, and the
// conversions between stored and shown values.
#pragma once

#include "platform/win32/types.h"

struct SheetState;

// 1 with [0] = 1 when the model has flag 34 and the locale measures in U.S. units and [1] = 1
// when it has flag 35; 0 without state or output, or when the locale cannot be read.
int GetUnitFlags(SheetState* state, DWORD flags[2]);

// Direction 2 turns a stored value into the shown one, 1 back. 1 for the converted FuncIDs
// (268, 269, 311, 324, 1856 in tenths; 392 to 403 as exponents over base 1, 256 or 65536);
// any other: out = value, 0.
int ConvertUnitValue(int direction, WORD func_id, int value_type, LONG value, LONG* out);
// The value in 0.01 inch, limited to -19 .. 19 for 268, 269 and 324.
LONG ClampAdjustValue(LONG value_mm, WORD func_id);
