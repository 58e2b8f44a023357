// The handler records that the descriptor table points at (one per handled item or group of items).
#pragma once

#include "driver_core/settings/dm_settings.h"

extern const SettingHandler kFixedFormatHandler;     // 21048: items 3, 257, 1793, 8204
extern const SettingHandler kFixedSettingsSizeHandler;  // 5432: item 8202
extern const SettingHandler kFixedZeroByteHandler;   // 0: items 439, 463

// The routine's record of one FuncID, or null when the item has only a fixed value or nothing.
const SettingHandler* dm_HandlerOf(WORD func_id);
