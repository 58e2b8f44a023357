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
