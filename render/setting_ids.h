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

// The job plan: colour.
constexpr WORD FUNC_COLOR_TABLE = 1289;            // non-zero: the colour table of the image conversion
constexpr WORD FUNC_COLOUR_ANALYSIS_OPTION = 4129; // settings block: the printer counts page colours
constexpr WORD FUNC_COLOUR_ANALYSIS = 5153;        // byte: the user asks for it
constexpr WORD FUNC_COLOUR_LIMIT = 5126;           // low byte the limit, bits 8 to 11 the option

// The job plan: layout, poster and booklet.
constexpr WORD FUNC_POSTER_MARKS = 1285;
constexpr WORD FUNC_BOOKLET_AUTO_SIZE = 4364;      // settings block: sheets of the largest part
constexpr WORD FUNC_BOOKLET_OPTION = 1291;
constexpr WORD FUNC_BOOKLET_OPTION_FLAG = 1292;
constexpr WORD FUNC_BOOKLET_BINDING = 322;         // 0 left, 1 right

// The job plan: overlays (the marks the user-interface module draws into each page).
constexpr WORD FUNC_STAMP_TEXT = 299;              // empty for a picture stamp (FUNC_STAMP_BITMAP_FILE)
constexpr WORD FUNC_OVERLAY_OPTION = 1287;

// The job plan: pages, sheets and copies.
constexpr WORD FUNC_SKIP_BLANK_PAGES = 1334;
constexpr WORD FUNC_GRAPHICS_MODE_A = 1293;
constexpr WORD FUNC_GRAPHICS_MODE_B = 1294;
constexpr WORD FUNC_RESET_GRAPHICS = 339;          // 1: the graphics state is forgotten at every page
constexpr WORD FUNC_FRONT_COVER_PRINTED = 1340;
constexpr WORD FUNC_TEXT_SELECTOR_FIRST = 351;     // to 356, one per on/off setting 1296 to 1301
constexpr WORD FUNC_PRINTER_COLLATES = 1344;
constexpr WORD FUNC_OPTION_COLLATE_MEMORY = 4123;
constexpr WORD FUNC_REVERSE_ORDER = 1312;
constexpr WORD FUNC_SLIP_SHEET_COPY = 441;         // byte: slip sheets are copies, not blank

// The sheet placement.
constexpr WORD FUNC_TURN_PAGE = 437;               // class A: when the page is turned half round
constexpr WORD FUNC_IMAGE_SHIFT = 459;             // class E, with its two shifts 460 and 461
constexpr WORD FUNC_IMAGE_SHIFT_FIRST = 460;
constexpr WORD FUNC_IMAGE_SHIFT_SECOND = 461;
constexpr WORD FUNC_SCALE_ONE_EDGE = 1283;         // the placement option
constexpr WORD FUNC_PAGE_ORDER = 264;              // class C, 0 to 6
constexpr WORD FUNC_NUP_ORIENTATION = 294;         // 0: the document's orientation
constexpr WORD FUNC_ALIGNMENT = 382;               // class D, 1 to 4
constexpr WORD FUNC_PAPER_FEED_TURNED = 1352;      // u32: the paper comes turned from any tray but manual feed

// Document and page sequencing.
constexpr WORD FUNC_PAGE_FRAMES = 1337;            // frames drawn round the pages of a sheet side
constexpr WORD FUNC_START_JOB_OPTION = 1316;       // on: the engine job starts with option 2
constexpr WORD FUNC_PATTERN_FROM_RESOLUTION = 386; // 1: the pattern resolution is dmPrintQuality's
constexpr WORD FUNC_PATTERN_RESOLUTION = 348;      // else this one; 200 when 0
constexpr WORD FUNC_SHARED_BLOCK_HELD = 1339;      // 1 while a caller's data block is held
constexpr WORD FUNC_RESET_KEEPS_DUPLEX = 1350;     // settings block: a reset in a page takes dmDuplex too
constexpr WORD FUNC_FAX_FILE = 375;                // the fax's one-time file, deleted at the end

// The second job text, replaced by a settings-block text in account and owner modes.
constexpr WORD FUNC_OWNER_TEXT_IN_OWNER_MODE = 5164;    // 1: the owner text while 5163 is 0
constexpr WORD FUNC_OWNER_TEXT_IN_ACCOUNT_MODE = 5165;  // 1: the owner text while 5163 is not 0

// Form registration.
constexpr WORD FUNC_FORM_FOLDER = 1829;  // the folder of the form file
