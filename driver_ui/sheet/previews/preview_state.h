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
    SHORT item294;
    SHORT orientation;       // 7
    SHORT sheetOrientation;  // 2: the sheet lies the other way than the pages (computed)
    LONG collate;            // 18 == 1
    SHORT duplex;            // 16
    SHORT colourMode;        // 270
    LONG item1313;
    WORD pagesPerSheet;      // 295
    WORD item264;            // page order
    LONG item1337;           // page borders
    WORD layoutKind;         // 321: 0 pages per sheet, 1 poster, 2 booklet
    WORD posterSize;         // 296
    LONG item1285;
    const WCHAR* item297;    // the stamp name inside the page's copy, or null
    SHORT item320;
    SHORT item341;
    SHORT paperSize;         // 8
    WORD item322;
    BYTE item446;
    BYTE item437;
    BYTE item441;
    BYTE item445;
    LONG item1328;           // 465 == 2 on models with flag 45, else 1328
    BYTE item332;
    BYTE item458;
    SHORT item404;
    LONG item1340;
    SHORT item405;
    SHORT item406;
    BYTE item339;
    LONG item1330;
    BYTE item448;
    BYTE item449;
    BYTE item450;
    LONG firstSet129x;       // the first of 1296 to 1301 that is on, else 0
};

// The state with every field at its default.
LayoutPreviewState DefaultLayoutPreviewState();

// Asks the sheet's rules whether the setting applies under the page's current settings: when
// they fail or answer 1, 6 or 7 the value is left alone (PREVIEW_KEPT); otherwise it is read
// into the 8-byte cell (PREVIEW_READ, or PREVIEW_UNREADABLE).
int ReadPreviewSetting(void* devmode, HWND page, WORD func_id, void* cell);
// The setting read from the page's copy without asking the rules.
int ReadPreviewSettingDirect(void* devmode, HWND page, WORD func_id, void* cell);
// Every field in order; reading stops at the first answer other than PREVIEW_READ and
// PREVIEW_KEPT, which is returned (PREVIEW_READ otherwise).
int ReadLayoutPreviewState(void* devmode, HWND page, LayoutPreviewState* out);
