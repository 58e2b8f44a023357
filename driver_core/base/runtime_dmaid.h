// DMAID lookups of the favourites file, over the public id map without its scrambled items.
#pragma once

#include "platform/win32/types.h"

// Favourites files of this format version map some DMAIDs to the FuncID of the same number.
constexpr WORD kFavoritesOverrideVersion = 0x5002;

// 1 and the FuncID, 0 when the DMAID is not in the map.
int MapDMAIDToFuncID(WORD dmaid, WORD* func_id, WORD favorites_version);
// 1 and the first DMAID in row order paired with the FuncID, 0 when none.
int MapFuncIDToDMAID(WORD func_id, WORD* dmaid);
