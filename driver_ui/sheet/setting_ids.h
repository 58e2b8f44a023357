// Setting ids (FuncIDs) that the property-sheet framework tests, beside those of the settings
// core.
#pragma once

#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/types.h"

// 1 while the optional extension's data go with the settings; the apply checks them with it.
constexpr WORD FUNC_EXTENSION_DATA = 1339;
// The settings whose lists show a fixed range rather than their options.
constexpr WORD FUNC_FIXED_RANGE_STAMP_HEIGHT = FUNC_STAMP_HEIGHT;  // 7 to 600
constexpr WORD FUNC_FIXED_RANGE_FONT_SIZE = FUNC_ITEM_FONT_SIZE;   // 5 to 24
constexpr WORD FUNC_FIXED_RANGE_TENTHS = 385;                      // 50 to 240, in tenths
// The duplex unit is installed (1) or not (0).
constexpr WORD FUNC_OPTION_DUPLEX_UNIT = 4097;
// Settings at or above this id are virtual: they have no stored value, only a state.
constexpr WORD FUNC_VIRTUAL_FIRST = 0x9000;
