// The device's status codes, states, paper sizes and types, and supply codes as tables.
#include <iterator>

#include "language_monitor/status/lm_device_id.h"

namespace {

// Translates the raw codes of the status record through constant tables and a few bit tests.
// LmDeviceStateOf folds a status code into a state, and LmStateRowOf gives the icon and the three
// words of that state. Paper sizes, paper types and supply fields have lookups of their own. The
// functions change no shared data, so they need no lock and no order of calls.
struct CodeRange {
    WORD first;
    WORD last;
    LONG state;
};

// Both ends of a range are included and no two ranges overlap, so their order does not matter. An
// added range that overlaps would make the first match win.
const CodeRange kStatusCodeStates[] = {
    {0x0800, 0x0801, 4},
    {0x0102, 0x0102, 7}, {0x0106, 0x0106, 7}, {0x0108, 0x0108, 7}, {0x010A, 0x010A, 7}, {0x010C, 0x010D, 7},
    {0x0110, 0x0110, 7}, {0x0112, 0x0116, 7}, {0x011A, 0x011C, 7}, {0x0200, 0x0200, 7}, {0x0300, 0x030A, 7},
    {0x0900, 0x0903, 9}, {0x0907, 0x090C, 9},
    {0x0F00, 0x0F00, 10},
    {0x0D01, 0x0D04, 12},
    {0x0D05, 0x0D08, 13}, {0x0D11, 0x0D14, 13},
    {0x0C00, 0x0C07, 18},
    {0x0D09, 0x0D10, 19}, {0x0D19, 0x0D1C, 19},
    {0x1002, 0x1002, 22},
    {0x1001, 0x1001, 23},
    {0x0D1D, 0x0D1D, 25},
    {0x0B00, 0x0B00, 27},
    {0x0B02, 0x0B03, 29},
    {0x0000, 0x0009, 35}, {0x0A01, 0x0A05, 35}, {0x0A07, 0x0A09, 35}, {0x1100, 0x1100, 35}, {0x1102, 0x1102, 35},
    {0x1103, 0x1103, 38}, {0x1106, 0x1107, 38}, {0x1109, 0x1109, 38}, {0x1600, 0x1600, 38},
    {0x1005, 0x1005, 40}, {0x1200, 0x1203, 40},
    {0x1308, 0x130B, 43},
    {0x1300, 0x1307, 45},
    {0x1006, 0x1008, 48},
    {0x1104, 0x1105, 50},
    {0x0803, 0x0805, 52}, {0x1108, 0x1108, 52}, {0x130C, 0x130D, 52}, {0x130F, 0x1310, 52}, {0x1400, 0x1402, 52},
    {0x1601, 0x1601, 52},
    {0x130E, 0x130E, 54},
};

// The rows are not sorted, but each state appears once. LmStateRowOf searches them one by one.
const LmStateRow kDeviceStates[] = {
    {7, 1, {0x0, 0x80, 0x0}},
    {9, 1, {0x0, 0x0, 0x8000000}},
    {10, 1, {0x0, 0x0, 0x8000}},
    {11, 1, {0x200, 0x0, 0x0}},
    {12, 1, {0x0, 0x0, 0x2000}},
    {13, 1, {0x8000, 0x0, 0x0}},
    {14, 1, {0x0, 0x80000000, 0x0}},
    {15, 1, {0x4000, 0x0, 0x0}},
    {16, 1, {0x0, 0x4, 0x0}},
    {17, 1, {0x0, 0x8, 0x0}},
    {18, 1, {0x0, 0x0, 0x10000}},
    {19, 1, {0x0, 0x0, 0x4000}},
    {44, 2, {0x0, 0x0, 0x3}},
    {47, 2, {0x0, 0x800000, 0x1}},
    {24, 2, {0x0, 0x1000000, 0x0}},
    {20, 1, {0x0, 0x0, 0x4000}},
    {22, 1, {0x0, 0x0, 0x4000000}},
    {23, 1, {0x0, 0x0, 0x40000}},
    {54, 2, {0x100, 0x0, 0x1}},
    {25, 1, {0x20, 0x0, 0x0}},
    {27, 1, {0x0, 0x0, 0x200000}},
    {28, 1, {0x1000, 0x0, 0x0}},
    {29, 1, {0x2000, 0x0, 0x0}},
    {30, 1, {0x40, 0x0, 0x0}},
    {21, 1, {0x0, 0x200000, 0x0}},
    {32, 1, {0x0, 0x0, 0x1000000}},
    {33, 1, {0x0, 0x0, 0x40000000}},
    {34, 1, {0x0, 0x0, 0x800000}},
    {35, 1, {0x0, 0x0, 0x1000}},
    {37, 2, {0x0, 0x0, 0x201}},
    {38, 0, {0x0, 0x0, 0x11}},
    {39, 0, {0x0, 0x0, 0x11}},
    {40, 0, {0x0, 0x0, 0x9}},
    {42, 2, {0x0, 0x0, 0x801}},
    {43, 2, {0x0, 0x0, 0x3}},
    {45, 2, {0x0, 0x0, 0x20001}},
    {46, 2, {0x0, 0x0, 0x20001}},
    {48, 2, {0x0, 0x20000, 0x1}},
    {49, 0, {0x0, 0x0, 0x1}},
    {50, 0, {0x0, 0x0, 0x41}},
    {4, 0, {0x0, 0x0, 0x1}},
    {52, 0, {0x0, 0x0, 0x1}},
};

// Sizes are in tenths of a millimetre. Codes 2 and 28 are both dmPaper 9, A4, stored as 2970 by
// 2100 and 2100 by 2970. The row with code 0 must stay last, since LmPaperSizeOf falls back to the
// last row.
const LmPaperSizeRow kPaperSizes[] = {
    {1, 8, 4200, 2970, 3},     {2, 9, 2970, 2100, 3},     {3, 11, 2100, 1480, 3},    {4, 12, 3640, 2570, 3},
    {5, 13, 2570, 1820, 3},    {6, 1, 2794, 2159, 3},     {7, 4, 4318, 2794, 3},     {8, 41, 3302, 2159, 3},
    {9, 5, 3556, 2159, 3},     {10, 1234, 4530, 3280, 3}, {11, 58, 4572, 3048, 3},   {12, 1236, 4572, 3200, 3},
    {13, 7, 1842, 2667, 3},    {14, 6, 2159, 1397, 3},    {15, 43, 1480, 1000, 3},   {16, 69, 2000, 1480, 3},
    {17, 20, 2413, 1048, 3},   {18, 37, 1905, 984, 3},    {19, 28, 2290, 1620, 3},   {20, 27, 2200, 1100, 3},
    {21, 31, 1620, 1140, 3},   {22, 1237, 1480, 980, 3},  {23, 91, 2350, 1050, 3},   {24, 1239, 2350, 1200, 3},
    {25, 256, 0, 0, 1},        {26, 1238, 0, 0, 1},       {27, 73, 2350, 1200, 3},   {28, 9, 2100, 2970, 2},
    {29, 1, 2159, 2794, 2},    {30, 37, 984, 1905, 2},    {31, 27, 1100, 2200, 2},   {32, 31, 1140, 1620, 2},
    {33, 1237, 980, 1480, 2},  {34, 43, 1000, 1480, 2},   {0, 65535, 0, 0, 3},
};

// Paper type of each record code 1 to 37.
const BYTE kPaperTypes[] = {0,  2,  6,  1,  39, 4,  5,  23, 10, 13, 12, 24, 19, 3,  7,  27, 29, 25, 26,
                            33, 28, 31, 35, 32, 41, 34, 36, 37, 51, 38, 40, 43, 44, 42, 52, 46, 45};
constexpr BYTE kOtherPaperType = 15;

constexpr BYTE kTonerMarkedLow = 0x77;
constexpr BYTE kTonerMarkedFull = 0x7F;

}  // namespace

LONG LmDeviceStateOf(DWORD statusCode)
{
    // 0x0D0A lies between 0x0D09 and 0x0D10, so it gives state 19.
    for (const CodeRange& r : kStatusCodeStates)
        if (statusCode >= r.first && statusCode <= r.last) return r.state;
    // A code outside the ranges becomes the state itself: 0x000A gives state 10, which has a row,
    // while 0x0A06 gives 2566, which has none.
    return static_cast<LONG>(statusCode);
}

const LmStateRow* LmStateRowOf(LONG state)
{
    for (const LmStateRow& row : kDeviceStates)
        if (row.state == state) return &row;
    return nullptr;
}

const LmPaperSizeRow& LmPaperSizeOf(DWORD code)
{
    for (const LmPaperSizeRow& row : kPaperSizes)
        if (row.code == code) return row;
    return kPaperSizes[std::size(kPaperSizes) - 1];
}

BYTE LmPaperTypeOf(DWORD code)
{
    // Codes count from 1, so code 5 reads index 4 and gives 39. Code 0 and codes above 37 give 15.
    return code >= 1 && code <= std::size(kPaperTypes) ? kPaperTypes[code - 1] : kOtherPaperType;
}

BYTE LmTonerRemain(WORD field)
{
    // The amount is in bits 8 to 14; bit 15 is masked off because LmSupplyErrorCode tests it as a
    // flag. 0x6403 gives 100, 0x7703 gives 254 and 0x7F00 gives 255.
    const BYTE amount = static_cast<BYTE>((field >> 8) & 0x7F);
    if (amount == kTonerMarkedLow) return 254;
    if (amount == kTonerMarkedFull) return 255;
    return amount;
}

BYTE LmSupplyErrorCode(WORD field, BYTE replacedBeforeUse)
{
    static const BYTE kByState[4] = {1, 2, 255, 0};
    BYTE code = kByState[field & 0x3];
    // The flags are tested in order and the first match wins, but 0x4 does not replace code 2. So
    // 0x0007 gives 3, while 0x0045 passes over 0x4 and gives 7 for 0x40.
    if ((field & 0x4) != 0 && code != 2)
        code = 3;
    else if ((field & 0x8) != 0)
        code = 11;
    else if ((field & 0x10) != 0)
        code = 4;
    else if ((field & 0x40) != 0)
        code = 7;
    else if ((field & 0x80) != 0)
        code = 8;
    else if ((field & 0x8000) != 0)
        code = 14;
    // Applies to a code 2 that no flag has replaced.
    if (replacedBeforeUse == 255 && code == 2) code = 10;
    // This mark comes last and overrides the results above: 0x7703 gives 6 and 0x7701 gives 17,
    // whatever byte 58 says.
    if (((field >> 8) & 0x7F) == kTonerMarkedLow) {
        if ((field & 0x3) == 3) code = 6;
        if ((field & 0x3) == 1) code = 17;
    }
    return code;
}

BYTE LmPeriodicErrorCode(WORD field)
{
    static const BYTE kByState[4] = {1, 2, 255, 0};
    BYTE code = kByState[field & 0x3];
    // Flags count just for low bits 2, the entry 255. So 0x0042 gives 7, while 0x0043 returns 0
    // with its flag ignored.
    if (code != 255) return code;
    if ((field & 0x4) != 0) return 3;
    if ((field & 0x40) != 0) return 7;
    if ((field & 0x80) != 0) return 5;
    return code;
}
