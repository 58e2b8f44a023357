// Setting ids (FuncIDs) that the rendering module's code tests, beside those of the settings
// core.
#pragma once

#include "driver_core/rules/setting_ids.h"
#include "platform/win32/types.h"

// Paper.
constexpr WORD kOutputPaperOfDocument = 267;  // FUNC_OUTPUT_PAPER: print on the document's paper
constexpr WORD FUNC_NO_MARGINS = 383;          // 1: the whole paper is printable
constexpr WORD FUNC_USER_MARGINS = 387;        // 1: the DEVMODE's trailer carries the user's margins

// Colour.
constexpr WORD FUNC_FULL_COLOR = 464;  // 1: the device announces true colour

// The colour context of a document.
constexpr WORD FUNC_ADJUST_KINDS = 273;             // bit 1 text, bit 2 graphics, bit 4 images
constexpr WORD FUNC_COMMON_BRIGHTNESS = 274;        // then text, graphics, image at +1, +2, +3
constexpr WORD FUNC_COMMON_SATURATION = 278;
constexpr WORD FUNC_COMMON_CONTRAST = 282;
constexpr WORD FUNC_MATCHING_KIND = 286;            // 1 white point, 2 ICC profiles
constexpr WORD FUNC_LIBRARY_MODE = 291;             // the colour library: 0 off, else its mode
constexpr WORD FUNC_FORCED_BLACK = 454;             // 1 text, 2 graphics, 3 both
constexpr WORD FUNC_GRAY_DETECTION = 455;           // 1 text, 2 graphics, 3 both
constexpr WORD FUNC_PROFILE_1_ON = 1303;
constexpr WORD FUNC_PROFILE_2_ON = 1304;
constexpr WORD FUNC_PROFILE_2_SHARED = 1305;        // profile 2 is profile 1
constexpr WORD FUNC_TEXT_GRAY_ADJUST = 1326;
constexpr WORD FUNC_GRAPHICS_GRAY_ADJUST = 1327;
constexpr WORD FUNC_PROFILE_1_PATH = 1832;
constexpr WORD FUNC_PROFILE_2_PATH = 1833;

// The page-mark escapes.
constexpr WORD FUNC_PAGE_MARK_PROTOCOL = 1332;  // on: they speak the job's protocol version
constexpr WORD FUNC_OPTION_DUPLEX = 4103;       // the duplex unit ("Option_Duplex")

// The engine's initialisation records.
constexpr WORD FUNC_WHITE_POINT = 287;             // 0 5000 K, 1 6500 K, 2 9300 K, 3 none
constexpr WORD FUNC_GAMMA = 288;
constexpr WORD FUNC_COLOR_MATCHING_OPTION = 390;
constexpr WORD FUNC_ENGINE_OPTION_3002_KIND = 471;
constexpr WORD FUNC_LOW_RASTER_RESOLUTION = 1302;  // 1: rasters at 200 dpi
constexpr WORD FUNC_SECOND_FLAG_OPTION = 1306;     // adds bit 1 to the second colour flag word
constexpr WORD FUNC_FIRST_FLAG_OPTION = 1309;      // adds bit 1 to the first colour flag word
constexpr WORD FUNC_TONER_REDUCTION = 1318;
constexpr WORD FUNC_ENGINE_OPTION_3002 = 1319;
constexpr WORD FUNC_TONER_SAVE = 1320;
constexpr WORD FUNC_ENGINE_OPTION_3001 = 1325;
constexpr WORD FUNC_MATCHING_OVERRIDE = 1355;      // non-zero: matching values 23, 23, 24
constexpr WORD FUNC_ENGINE_OPTION_3004 = 1861;
constexpr WORD FUNC_MEMORY_SELECT = 4355;          // "Option_MemorySelect"
