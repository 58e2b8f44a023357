// Level tables of the colour-level dialog.
#include "driver_ui/common/color_levels.h"

namespace {
constexpr COLORREF kWhite = 0xFFFFFF;
}

// clang-format off
const ColorLevelRow kColorLevelTable[kColorLevelRows] = {
    // FuncIDs of sets 0-3     level masks 1..7                                              swatches of levels 1..7                     colours of sets 0-3
    {{401, 392, 395, 398}, {1, 2, 4, 8, 16, 32, 64},                                        {1242, 1241, 1240, 1239, 1238, 1237, 1236}, {0x787878, 0xF9F9A4, 0xF9A4F9, 0xA4F9F9}},
    {{402, 393, 396, 399}, {256, 512, 1024, 2048, 4096, 8192, 16384},                       {1249, 1248, 1247, 1246, 1245, 1244, 1243}, {0x464646, 0xFFFF00, 0xFF00FF, 0x00FFFF}},
    {{403, 394, 397, 400}, {65536, 131072, 262144, 524288, 1048576, 2097152, 4194304},      {1256, 1255, 1254, 1253, 1252, 1251, 1250}, {0x000000, 0xCDCD30, 0xCD1ECD, 0x30CDCD}},
};
// clang-format on

int ColorLevelOfValue(int row, DWORD value)
{
    // The check comes before the table is indexed; level 0 also means that no mask matched.
    if (row < 0 || row >= kColorLevelRows)
        return 0;
    // The scan starts at the lowest mask and the first match wins: in row 0 the value 12 holds
    // masks 4 and 8 and gives level 3. Bits of other rows are ignored, so 256 gives 0 there.
    for (int step = 0; step < kColorLevelSteps; ++step)
        if ((value & kColorLevelTable[row].masks[step]) != 0)
            return step + 1;
    return 0;
}

void ColorLevelSwatchColors(int set, const DWORD values[kColorLevelRows], bool colored,
                            COLORREF out[kColorLevelRows][kColorLevelSteps])
{
    if (set < 0 || set >= kColorLevelSets)
        set = 0;
    for (int row = 0; row < kColorLevelRows; ++row) {
        // Level 0 leaves the whole row white. For row 1 the value 1024 matches the third mask, so
        // steps 0 to 2 take the row's colour of the set and steps 3 to 6 stay white.
        const int level = colored ? ColorLevelOfValue(row, values[row]) : 0;
        for (int step = 0; step < kColorLevelSteps; ++step)
            out[row][step] = step < level ? kColorLevelTable[row].colors[set] : kWhite;
    }
}
