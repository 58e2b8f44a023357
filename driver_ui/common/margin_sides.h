// The four margins of the margin editor: rectangle orders, the entry's side order and the
// texts of a side's limits.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

constexpr int MARGIN_COPY_SECOND_INTO_FIRST = 1;
constexpr int MARGIN_COPY_FIRST_INTO_SECOND = 2;
constexpr int MARGIN_ERR_ARGUMENT = -5;

// Copies one four-value margin rectangle into the other (direction 1: second into first;
// direction 2: first into second), reordered for the orientation: 1 swaps values 2 and 3,
// 2 exchanges the pair 0, 1 with the pair 2, 3. 1, or -5 for another direction or orientation.
int dma_RotateMarginRect(int direction, int orientation, LONG first[4], LONG second[4]);

// The edited entry's sides 0 to 3 are the settings 1825, 1827, 1826 and 1828.
constexpr WORD kMarginSideFuncIds[4] = {1825, 1827, 1826, 1828};
// The side of a margin setting, -1 for another setting.
int MarginSideOfFuncId(WORD func_id);

// Between the margin store's rectangle (s0, s1, s2, s3) and an entry (s3, s0, s2, s1).
void MarginStoreToEntry(const LONG store[4], LONG entry[4]);
void MarginEntryToStore(const LONG entry[4], LONG store[4]);

constexpr int MARGIN_UNIT_MM = 0;
constexpr int MARGIN_UNIT_INCH = 1;

// The range warning's texts of a side's minimum and maximum (0.1 mm): one decimal in
// millimetres, two in inches after the conversion to 0.01 inch, with the resource module's
// decimal separator. 1, or 0 when an output is missing or too small.
int MarginLimitTexts(HINSTANCE resources, WORD func_id, int unit, LONG minimum, LONG maximum, WCHAR* minimum_text,
                     WCHAR* maximum_text, int capacity);
