// Setting ids (FuncIDs) the previews and their tooltips read, beside those of the framework.
#pragma once

#include "driver_ui/common/event_setting_ids.h"
#include "driver_ui/sheet/setting_ids.h"

// The layout preview: how pages lie on the sheet.
constexpr WORD FUNC_PAGE_ORDER = 264;        // order of the pages on a sheet (1 to 6)
constexpr WORD FUNC_PAGE_BORDERS = 1337;     // not 0: a line round each page of a sheet
constexpr WORD FUNC_BINDING_EDGE = 437;      // 0 to 3: which edge the sheets are bound at
constexpr WORD FUNC_POSTER_OVERLAP = 1285;   // not 0: poster tiles overlap
constexpr WORD FUNC_BOOKLET_KIND = 322;      // 0 or 1
constexpr WORD FUNC_LAYOUT_MIRROR = 294;
constexpr WORD FUNC_SEPARATOR_PAGES = 1340;
constexpr WORD FUNC_OUTPUT_OFFSET = 441;
constexpr WORD FUNC_PUNCH_EDGE = 445;
constexpr WORD FUNC_COVER_PRINTING = 458;
constexpr WORD FUNC_SORT_MODE = 1330;
constexpr WORD FUNC_FOLD_SECOND = 449;
constexpr WORD FUNC_FOLD_THIRD = 450;

// The colour-mode and colour-adjustment previews.
constexpr WORD FUNC_HALFTONE = 390;
constexpr WORD FUNC_BRIGHTNESS_ALL = 274;  // one range; 275 to 277 the three ranges
constexpr WORD FUNC_SATURATION_ALL = 278;
constexpr WORD FUNC_CONTRAST_ALL = 282;

// The output preview.
constexpr WORD FUNC_OUTPUT_FEED = 328;
constexpr WORD FUNC_STAPLE_POSITION = 342;
constexpr WORD FUNC_PUNCH_HOLES = 343;
constexpr WORD FUNC_OUTPUT_SHIFT = 1329;

// The setting icons.
constexpr WORD FUNC_BOOKLET_COVER = 1291;

// The model-data preview: the settings it counts for the printer-options picture, and the one
// it leaves out on models with the info flag below.
constexpr WORD FUNC_DEVICE_OPTIONS_FIRST = 4097;
constexpr WORD FUNC_DEVICE_OPTIONS_LAST = 4368;
constexpr WORD FUNC_OPTION_PANEL = 5123;
constexpr WORD FUNC_OPTION_SKIPPED_BY_FLAG = 4114;
