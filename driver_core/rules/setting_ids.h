// Setting ids (FuncIDs) that the setting rules, their texts and reactions test, beside those
// of the job header.
#pragma once

#include "driver_core/job_header/setting_ids.h"
#include "platform/win32/types.h"

// Scale and layout.
constexpr WORD FUNC_ZOOM_PERCENT = 263;  // the paper tab's zoom, while manual zoom is on
constexpr WORD FUNC_MANUAL_ZOOM = 1281;
constexpr WORD FUNC_LAYOUT_KIND = 267;
// Settings whose stored value follows the orientation: each is derived from the value the
// user chose (the shown one) and the link state.
constexpr WORD FUNC_LAYOUT_KIND_SHOWN = 325;
constexpr WORD FUNC_STAPLE_SHOWN = 326;
constexpr WORD FUNC_PUNCH = 341;
constexpr WORD FUNC_PUNCH_SHOWN = 344;
constexpr WORD FUNC_BOOKLET_DIVISION = 323;  // the sheets of each part of a divided booklet
constexpr WORD FUNC_FINISHING_ORIENTATION = 328;  // of the paper for finishing, 327
constexpr WORD FUNC_WIZARD_STEP = 1887;           // 1 to 3 while the wizard shows a step
constexpr WORD FUNC_ON_OFF_GROUP_FIRST = 1296;    // on/off settings listed as one group
constexpr WORD FUNC_ON_OFF_GROUP_LAST = 1301;

// The output tray and the finishing settings it is derived from.
constexpr WORD FUNC_OFFSET_STACKING = 331;
constexpr WORD FUNC_OUTPUT_BIN = 444;  // the output the user chose
constexpr WORD FUNC_FOLD = 448;
constexpr WORD FUNC_OPTION_OFFSET_TRAY = 4098;   // "Option_OCT" of the model configuration
constexpr WORD FUNC_OPTION_SECOND_EXIT = 4126;   // "Option_Exit2"
constexpr WORD FUNC_OPTION_FINISHER = 4359;      // "Option_Finisher"; 15 without linked rules

// Cover and slip sheets.
constexpr WORD FUNC_COVER_SHEET = 332;
constexpr WORD FUNC_COVER_TRAY = 333;
constexpr WORD FUNC_SLIP_SHEET_TRAY = 389;
constexpr WORD FUNC_SLIP_SHEETS = 1313;

// Colour.
constexpr WORD FUNC_ADJUST_RANGE_CHOICE = 272;  // the adjustment range being edited
constexpr WORD FUNC_PROFILE_MODE = 286;

// Stamps, and the pseudo ids of the stamp buttons.
constexpr WORD FUNC_STAMP_HEIGHT = 306;
constexpr WORD FUNC_ITEM_FONT_SIZE = 359;  // the font of the printed items, in points
constexpr WORD FUNC_STAMP_SWITCH = 1286;
constexpr WORD FUNC_STAMP_BITMAP_FILE = 1857;  // empty for a text stamp
constexpr WORD FUNC_NEW_STAMP = 0x9001;
constexpr WORD FUNC_EDIT_STAMP = 0x9002;
constexpr WORD FUNC_DELETE_STAMP = 0x9003;

// Settings the fixed rules keep hidden or locked, and the component probe's setting.
constexpr WORD FUNC_ALWAYS_HIDDEN = 1284;
constexpr WORD FUNC_PLACEMENT_LOCK = 5138;  // the item placement dialog
constexpr WORD FUNC_USE_COM_COMPONENT = 5186;

constexpr WORD FUNC_USER_NAME = 5129;  // needed by secure and sample jobs
