// The setting item dictionary (SettingItemTable): range rows over the items' entry lists.
#pragma once

#include "settings_items/item_types.h"

constexpr int kSettingRangeCount = 12;
constexpr int kSettingItemCount = 878;
constexpr int kBitRangeCount = 3;

// Ranges in lookup order, ended by a row whose items pointer is null.
extern const SettingRange SettingItemTable[kSettingRangeCount + 1];

// FuncIDs stored as single bits; the mask is 1 << ((FuncID - first) mod 32).
struct BitRange {
    WORD first;
    WORD last;
};
extern const BitRange SettingBitRanges[kBitRangeCount];
