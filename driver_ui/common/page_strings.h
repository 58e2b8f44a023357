// Resource strings of the resource module that the page helpers read.
#pragma once

#include "platform/win32/types.h"

constexpr UINT PG_STR_BMP_BAD_FORMAT = 9363;   // the file is not a bitmap this driver reads
constexpr UINT PG_STR_BMP_CANNOT_OPEN = 9364;  // the file cannot be opened or is no bitmap
constexpr UINT PG_STR_BMP_CAPTION = 9365;
constexpr UINT PG_STR_DECIMAL_SEPARATOR = 9241;
constexpr UINT PG_STR_ACCESS_KEY_MARKER = 5188;
constexpr UINT PG_STR_SIZE_METRIC = 9254;  // a slot's width and length texts, millimetres
constexpr UINT PG_STR_SIZE_INCH = 9255;    // the same in inches
constexpr UINT PG_STR_FEED_NOTE_LOAD = 441;
constexpr UINT PG_STR_FEED_NOTE_TURN = 442;
constexpr UINT PG_STR_FEED_NOTE_LOAD_ALT = 748;  // the same two for models of flag 5
constexpr UINT PG_STR_FEED_NOTE_TURN_ALT = 749;
constexpr int PG_NO_STRING = -3;
