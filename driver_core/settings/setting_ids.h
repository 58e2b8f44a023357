// Setting ids (FuncIDs) that the descriptors, the DEVMODE engine, option lists, paper and
// units test, beside those of the model data.
#pragma once

#include "driver_core/model/setting_ids.h"
#include "platform/win32/types.h"

// The headers of the driver's records (the private DEVMODE's in the runtime services): the
// extension's format number, and the settings block's size, version, format number and model.
constexpr WORD FUNC_EXTENSION_FORMAT = 1793;
constexpr WORD FUNC_MODEL_ID = 5137;
constexpr WORD FUNC_BLOCK_SIZE = 8202;
constexpr WORD FUNC_BLOCK_VERSION = 8203;
constexpr WORD FUNC_BLOCK_FORMAT = 8204;

// Paper.
constexpr WORD FUNC_OUTPUT_PAPER = 262;  // the size printed on; 267 takes the DEVMODE's paper
constexpr WORD FUNC_PAPER_SOURCE = 265;
constexpr WORD FUNC_OUTPUT_TRAY = 266;
constexpr WORD FUNC_SOURCE_LINK = 457;         // 1: the paper source follows dmDefaultSource
constexpr WORD FUNC_PAPER_SIZE_FIELDS = 1331;  // dmPaperLength and dmPaperWidth in dmFields
constexpr WORD FUNC_PAPER_CODE_FIRST = 1353;   // papers are resolved by code before their size
constexpr WORD FUNC_FREE_SIZE_AS_GIVEN = 5200; // a free size with both dimensions is kept unmatched
// The custom paper slots 0 to 19 of the settings block: width, length and name of each.
constexpr WORD FUNC_SLOT_WIDTH_FIRST = 5889;
constexpr WORD FUNC_SLOT_LENGTH_FIRST = 5909;
constexpr WORD FUNC_SLOT_LENGTH_LAST = 5928;
constexpr WORD FUNC_SLOT_NAME_FIRST = 5929;
constexpr WORD FUNC_SLOT_NAME_LAST = 5948;
// The paper settings of the trays (the tray table pairs each with a width and a length).
constexpr WORD FUNC_TRAY_PAPER_FIRST = 6145;
constexpr WORD FUNC_TRAY_PAPER_LAST = 6159;
constexpr WORD FUNC_EXTRA_TRAY_PAPER_FIRST = 6220;
constexpr WORD FUNC_EXTRA_TRAY_PAPER_LAST = 6234;

// Media.
constexpr WORD FUNC_SOURCE_MEDIA_TYPE = 388;  // both take dmMediaType
constexpr WORD FUNC_AUTO_MEDIA_TYPE = 453;

// Colour.
constexpr WORD FUNC_COLOR_MODE = 270;  // 0 auto colour, 1 grey, 2 colour
constexpr WORD FUNC_QUALITY_MODE = 271;
constexpr WORD FUNC_ADJUST_RANGE_MASK = 273;  // the adjustment ranges that hold values
constexpr WORD FUNC_COLOR_MATCHING = 293;     // 3: the system's colour matching
constexpr WORD FUNC_GREY_AS_MONOCHROME = 345; // a grey job reports dmColor monochrome
constexpr WORD FUNC_600_DPI_ONLY = 346;       // applies at 600 dpi only
constexpr WORD FUNC_ADJUST_PER_RANGE = 1314;  // brightness, saturation, contrast per range
constexpr WORD FUNC_MONOCHROME_ONLY = 5202;   // the printer prints grey only
// The colour levels, stored as powers of a base of 1, 256 or 65536.
constexpr WORD FUNC_COLOR_LEVEL_FIRST = 392;
constexpr WORD FUNC_COLOR_LEVEL_LAST = 403;

// Layout, stamps and fonts.
constexpr WORD FUNC_SHIFT_HORIZONTAL = 268;  // shown and stored in tenths
constexpr WORD FUNC_SHIFT_VERTICAL = 269;
constexpr WORD FUNC_FONT_SUBSTITUTION = 292;
// The stamp: its name, the one chosen in the list, colour, position, angle and bitmap scale.
constexpr WORD FUNC_STAMP_NAME = 297;
constexpr WORD FUNC_STAMP_LIST = 298;
constexpr WORD FUNC_STAMP_COLOR_CHOICE = 300;
constexpr WORD FUNC_STAMP_COLOR = 301;
constexpr WORD FUNC_STAMP_POSITION = 303;
constexpr WORD FUNC_STAMP_ANGLE = 311;
constexpr WORD FUNC_STAMP_REPEAT = 1288;  // repeated over the page; the position is ignored
constexpr WORD FUNC_BOOKLET_MARGIN = 324;
constexpr WORD FUNC_SCALE_ON = 1324;  // dmScale applies
constexpr WORD FUNC_STAMP_BITMAP_SCALE = 1856;

// Jobs.
constexpr WORD FUNC_STORED_JOB = 336;
constexpr WORD FUNC_PROTOCOL_VERSION = 8205;  // the engine protocol version
