// The settings the previews read from a page's current copy: one setting as the sheet's rules
// let it apply, and the whole set of the layout preview and its summary tooltips.
#pragma once

#include "platform/ui/window.h"

// Answers of the setting reads.
constexpr int PREVIEW_READ = 0;
constexpr int PREVIEW_KEPT = 1;        // the setting does not apply: the value was left alone
constexpr int PREVIEW_BAD_ARGUMENT = 2;
constexpr int PREVIEW_UNREADABLE = 4;

// The settings of the layout preview, each with its default when it does not apply.
struct LayoutPreviewState {
    SHORT layoutMirror;      // FUNC_LAYOUT_MIRROR
    SHORT orientation;       // FUNC_DM_ORIENTATION
    SHORT sheetOrientation;  // 2: the sheet lies the other way than the pages (computed)
    LONG collate;            // FUNC_DM_COLLATE == 1
    SHORT duplex;            // FUNC_DM_DUPLEX
    SHORT colourMode;        // FUNC_COLOR_MODE
    LONG slipSheets;         // FUNC_SLIP_SHEETS
    WORD pagesPerSheet;      // FUNC_PAGES_PER_SHEET
    WORD pageOrder;          // FUNC_PAGE_ORDER
    LONG pageBorders;        // FUNC_PAGE_BORDERS
    WORD layoutKind;         // FUNC_SPECIAL_LAYOUT: 0 pages per sheet, 1 poster, 2 booklet
    WORD posterSize;         // FUNC_POSTER_SIZE
    LONG posterOverlap;      // FUNC_POSTER_OVERLAP
    const WCHAR* stampName;  // FUNC_STAMP_NAME inside the page's copy, or null
    SHORT staple;            // FUNC_STAPLE
    SHORT punch;             // FUNC_PUNCH
    SHORT paperSize;         // FUNC_DM_PAPER_SIZE
    WORD bookletKind;        // FUNC_BOOKLET_KIND
    BYTE bookletAllowed;     // FUNC_BOOKLET_ALLOWED
    BYTE bindingEdge;        // FUNC_BINDING_EDGE
    BYTE outputOffset;       // FUNC_OUTPUT_OFFSET
    BYTE punchEdge;          // FUNC_PUNCH_EDGE
    LONG booklet;            // FUNC_BOOKLET_ALTERNATE == 2 on models with flag 45, else FUNC_BOOKLET
    BYTE coverSheet;         // FUNC_COVER_SHEET
    BYTE coverPrinting;      // FUNC_COVER_PRINTING
    SHORT frontCover;        // FUNC_FRONT_COVER
    LONG separatorPages;     // FUNC_SEPARATOR_PAGES
    SHORT backCover;         // FUNC_BACK_COVER
    SHORT insertSheets;      // FUNC_INSERT_SHEETS
    BYTE storageConflict;    // FUNC_STORAGE_CONFLICT_A
    LONG sortMode;           // FUNC_SORT_MODE
    BYTE fold;               // FUNC_FOLD
    BYTE foldSecond;         // FUNC_FOLD_SECOND
    BYTE foldThird;          // FUNC_FOLD_THIRD
    LONG firstOnOffValue;    // the first of FUNC_ON_OFF_GROUP_FIRST to _LAST that is on, else 0
};

// The state with every field at its default.
LayoutPreviewState DefaultLayoutPreviewState();

// Asks the sheet's rules whether the setting applies under the page's current settings: when
// they fail or answer 1, 6 or 7 the value is left alone (PREVIEW_KEPT); otherwise it is read
// into the 8-byte cell (PREVIEW_READ, or PREVIEW_UNREADABLE).
int ReadPreviewSetting(void* devmode, HWND page, WORD func_id, void* cell);
// The setting read from the page's copy without asking the rules.
int ReadPreviewSettingDirect(void* devmode, HWND page, WORD func_id, void* cell);
// Every field in the order of the table of fields; reading stops at the first answer other than PREVIEW_READ and
// PREVIEW_KEPT, which is returned (PREVIEW_READ otherwise).
int ReadLayoutPreviewState(void* devmode, HWND page, LayoutPreviewState* out);
