// The colour-level dialog's swatches: the level of a stored level value and the colour of
// each of the 3 x 7 swatches.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win32/types.h"

constexpr int kColorLevelRows = 3;
constexpr int kColorLevelSteps = 7;
constexpr int kColorLevelSets = 4;

// One row of the dialog (edit 2600, 2601 or 2602).
struct ColorLevelRow {
    WORD func_ids[kColorLevelSets];    // the row's setting in colour sets 0 to 3
    DWORD masks[kColorLevelSteps];     // the value's bit of levels 1 to 7
    int swatches[kColorLevelSteps];    // swatch controls of levels 1 to 7
    COLORREF colors[kColorLevelSets];  // the row's colour in sets 0 to 3
};
extern const ColorLevelRow kColorLevelTable[kColorLevelRows];

// The position (1 to 7) of the lowest of the row's masks the value contains; 0 for none or
// for a row out of range.
int ColorLevelOfValue(int row, DWORD value);

// The colours of every swatch for colour set `set` (outside 0 to 3: set 0) and the rows'
// stored values: the row's colour up to its level, white beyond it, and white everywhere when
// the swatches are not `colored` (the check box off or disabled, or a read-only sheet).
void ColorLevelSwatchColors(int set, const DWORD values[kColorLevelRows], bool colored,
                            COLORREF out[kColorLevelRows][kColorLevelSteps]);
