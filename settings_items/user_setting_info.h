// The 980-byte UserSettingInfo record (version 3), its item layout and the upgrade of older ones.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

constexpr std::size_t kUserSettingInfoSize = 980;
constexpr std::size_t kOldUserSettingInfoSize = 556;  // versions 1 and 2
constexpr WORD kUserSettingInfoVersion = 3;
constexpr std::size_t kUserNameOffset = 8;
constexpr std::size_t kUserNameBytes = 64;
constexpr std::size_t kGroupASizeOffset = 72;
constexpr WORD kGroupASize = 354;
constexpr std::size_t kGroupBSizeOffset = 428;
constexpr WORD kGroupBSize = 548;

struct UserSettingField {
    WORD func_id;
    WORD value_type;
    WORD offset;
    WORD size;
};

// Header items, group A and group B, each in record order, ended by FuncID 0.
extern const UserSettingField kUserSettingHeader[];
extern const UserSettingField kUserSettingGroupA[];
extern const UserSettingField kUserSettingGroupB[];

// Lays a stored record of version 1, 2 or 3 over `target` (980 bytes); with the old-record
// switch a record below version 3 also gets 7 in the field of 5178. 1 done, 0 other version.
// The stored record must hold the bytes its version implies (556 or 980).
int dma_UpgradeUserSettingInfo(const BYTE* stored, BYTE* target, bool old_record);
