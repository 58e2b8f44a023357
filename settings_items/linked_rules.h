// Partner values that follow writes of items 267, 320 and 341.
#pragma once

#include "platform/win32/types.h"

// State of dmOrientation and item 295 that chooses a partner column; 0 is neither.
enum LinkState { LINK_NO_STATE = 0, LINK_STATE_A = 1, LINK_STATE_B = 2 };

// 267 -> 325: false when the value has no partner value.
bool dma_MapLinkedValue(DWORD value, WORD* out_partner);

// State from dmOrientation and item 295 (first matching rule).
LinkState dma_MatchLinkRule(SHORT orientation, DWORD item_295);

// 320 -> 326 (source 320) and 341 -> 344 (source 341): false when no value applies.
bool dma_ComputeLinkedValue(WORD source_item, DWORD value, LinkState state, WORD* out_partner);
