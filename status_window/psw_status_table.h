// The status model's tables: the rows of printer states the host also reads (`PSWStatusTable`),
// their error-code sub-tables and picture overlays, and the names and states the texts use.
#pragma once

#include "platform/win32/types.h"

// A picture drawn over the printer: bitmap id and where, inside the 225 x 160 picture.
struct OverlayEntry {
    WORD bitmap;
    WORD zero;
    LONG x;
    LONG y;
    BYTE flags[3];  // 1, 1, 0
    BYTE reserved[5];
};
static_assert(sizeof(OverlayEntry) == 20);

// One printer error code ("092-910") of a row and its texts; the last row has no code and holds
// the texts of every other code.
struct ErrorCodeRow {
    WCHAR code[10];
    DWORD status_text;
    DWORD recovery_text;  // kNoRecoveryText: none
};
static_assert(sizeof(ErrorCodeRow) == 28);

constexpr DWORD kNoRecoveryText = 1000;

// One printer state: it holds when status word `word` (1 to 6 of "CurrentStatus") has a bit of
// `mask`; the first such row of the table is the state.
struct PSWStatusRow {
    DWORD code;
    DWORD mask;
    DWORD word;
    DWORD has_sub_table;
    DWORD text;
    DWORD zero1;
    const ErrorCodeRow* sub_table;
    WORD category;
    WORD overlay_count;
    DWORD zero2;
    const OverlayEntry* overlays;
    ULONG_PTR zero3;
};
static_assert(sizeof(PSWStatusRow) == 56);

enum StatusCategory : WORD { kCategoryError = 0, kCategoryAttention = 1, kCategoryNoStatus = 2, kCategoryNormal = 3 };

constexpr int kStatusRowCount = 34;
constexpr WORD kStatusNoStatus = 33;  // the fallback row
extern const PSWStatusRow kPSWStatusTable[kStatusRowCount];

// Whether the state's class is even (codes 0, 22, 25 and 26): the pop-up rules ask only that.
bool StatusClassIsEven(WORD code);

// The string ids of "ErrNoPaper2"'s paper size (long-edge names for feed flags 2) and type;
// kTextUnknown for a code not listed.
DWORD PaperSizeText(WORD size_code, bool long_edge);
DWORD PaperTypeText(BYTE type_code);

// What the toner rows show for a supply state code of "ErrSupplies".
struct SupplyState {
    DWORD text;
    int icon;       // index of the state icons (20007 to 20010)
    bool warning;   // sets the consumables warning
};
SupplyState SupplyStateOf(BYTE code);

constexpr DWORD kTextUnknown = 1201;
constexpr DWORD kTextOk = 1202;
