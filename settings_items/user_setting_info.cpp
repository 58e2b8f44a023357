// UserSettingInfo: the per-user record exchanged with outside programs, and its upgrade.
#include "settings_items/user_setting_info.h"

#include <cstring>
#include <string>

#include "settings_items/ansi_text.h"
#include "settings_items/item_engine.h"
#include "settings_items/public_common.h"

// Translates between single settings items and the flat user record that outside programs read and
// write. The tables tie each item's FuncID to a byte offset and size, and the same rows drive both
// directions, so a changed offset moves the field for reading and writing alike. Reading fills a
// zeroed local record and hands it over only when complete. Writing first lays the caller's record
// over a zeroed version 3 image, then walks groups A and B item by item. Sizes are in bytes: a
// 50-byte text holds 24 characters and a terminator.
const UserSettingField kUserSettingHeader[] = {
    {8203, VALUE_UINT16, 2, 2},
    {8204, VALUE_UINT16, 4, 2},
    {5137, VALUE_UINT16, 6, 2},
    {0, 0, 0, 0},
};

const UserSettingField kUserSettingGroupA[] = {
    {5129, VALUE_WTEXT, 74, 50},
    {5130, VALUE_WTEXT, 124, 10},
    {5146, VALUE_UINT16, 134, 2},
    {5147, VALUE_WTEXT, 136, 258},
    {5159, VALUE_WTEXT, 394, 34},
    {0, 0, 0, 0},
};

// Some bytes belong to no item: 5165 takes only byte 624 and the next field starts at 628, so 625
// to 627 stay zero in a record built here.
const UserSettingField kUserSettingGroupB[] = {
    {5150, VALUE_WTEXT, 432, 66},
    {5148, VALUE_WTEXT, 498, 26},
    {5161, VALUE_WTEXT, 524, 34},
    {5167, VALUE_WTEXT, 558, 66},
    {5165, VALUE_BYTE, 624, 1},
    {5169, VALUE_BOOL, 628, 4},
    {5171, VALUE_BOOL, 632, 4},
    {5173, VALUE_BOOL, 636, 4},
    {5178, VALUE_UINT16, 640, 2},
    {5174, VALUE_WTEXT, 642, 66},
    {5175, VALUE_WTEXT, 708, 34},
    {5176, VALUE_WTEXT, 742, 66},
    {5180, VALUE_WTEXT, 808, 50},
    {5182, VALUE_WTEXT, 858, 34},
    {5183, VALUE_BYTE, 892, 1},
    {5184, VALUE_WTEXT, 894, 50},
    {5185, VALUE_WTEXT, 944, 34},
    {0, 0, 0, 0},
};

namespace {

constexpr WORD kOldRecordItem = 5163;
constexpr std::size_t kLayoutChoiceOffset = 640;  // the field of 5178
constexpr WORD kOldRecordLayoutChoice = 7;

// Where a version 1 record keeps the fields that version 3 moved.
struct MovedField {
    WORD from;
    WORD to;
    WORD size;
};
// The six fields lie back to back in the old record (72 + 66 = 138, 138 + 26 = 164, and so on up
// to 484); version 3 has the first two in group B and the rest in group A.
const MovedField kVersion1Fields[] = {
    {72, 432, 66},   // 5150
    {138, 498, 26},  // 5148
    {164, 74, 50},   // 5129
    {214, 124, 10},  // 5130
    {224, 134, 2},   // 5146
    {226, 136, 258}, // 5147
};

const UserSettingField* const kAllGroups[] = {kUserSettingHeader, kUserSettingGroupA, kUserSettingGroupB};
const UserSettingField* const kWritableGroups[] = {kUserSettingGroupA, kUserSettingGroupB};

bool read_field(const DmaHandle* handle, const UserSettingField& field, BYTE* record) {
    ItemLocation at;
    if (dma_FindItem(field.func_id, handle->devmode, handle->settings_block, &at) != ITEM_DONE) return false;
    BYTE* slot = record + field.offset;
    if (field.value_type == VALUE_WTEXT) {
        std::size_t chars = field.size / 2 - 1;  // room for the terminator
        // At most 24 characters of a 50-byte field are copied, without a terminator: that is the
        // zero already in the record, so the caller must pass a zeroed one.
        std::size_t n = dma_WideFieldLength(at.address, chars);
        std::memcpy(slot, at.address, 2 * n);
        return true;
    }
    UINT_PTR cell = 0;
    WORD type = 0;
    LONG length = 0;
    if (!dma_ReadNumber(handle, field.func_id, &cell, &type, &length)) return false;
    std::memcpy(slot, &cell, field.size);
    return true;
}

bool write_field(const DmaHandle* handle, const UserSettingField& field, const BYTE* record) {
    const BYTE* slot = record + field.offset;
    if (field.value_type == VALUE_WTEXT) {
        // A terminated copy, so that an unterminated slot cannot run into its neighbour.
        std::u16string text = dma_ReadWideField(slot, field.size / 2 - 1);
        const char16_t* p = text.c_str();
        LONG size = static_cast<LONG>(2 * (text.size() + 1));
        // The engine gets the address of the pointer, not of the text, and a byte size that counts
        // the terminator: 3 characters make 8 bytes.
        return dma_SetValue(field.func_id, handle->devmode, handle->settings_block, VALUE_WTEXT, size, &p) ==
               ITEM_DONE;
    }
    // Starts at zero because a BYTE or UINT16 field fills only part of it; no numeric field may be
    // larger than these four bytes.
    DWORD value = 0;
    std::memcpy(&value, slot, field.size);
    return dma_WriteNumber(handle, field.func_id, value, false);
}

}  // namespace

int dma_UpgradeUserSettingInfo(const BYTE* stored, BYTE* target, bool old_record) {
    WORD version;
    std::memcpy(&version, stored, 2);
    switch (version) {
    case 3: std::memcpy(target, stored, kUserSettingInfoSize); break;
    // The 556 bytes end inside the field of 5161 (524 to 557), so its last character and what
    // follows keep the target's content; the caller must zero the target first.
    case 2: std::memcpy(target, stored, kOldUserSettingInfoSize); break;
    case 1:
        for (const MovedField& f : kVersion1Fields) std::memcpy(target + f.to, stored + f.from, f.size);
        break;
    default: return 0;
    }
    if (old_record && version < 3) {
        WORD choice = kOldRecordLayoutChoice;
        std::memcpy(target + kLayoutChoiceOffset, &choice, 2);
    }
    return 1;
}

DMA_API int32_t DMA_GetUserSettingInfo(const DmaHandle* handle, void* record, int32_t* length) {
    if (handle == nullptr || length == nullptr) return DMA_ERR_FAILED;
    if (record == nullptr && *length != 0) return DMA_ERR_FAILED;
    // A null record gets this far only with *length 0, as a question for the size: 980 comes back
    // in *length with DMA_ERR_BUFFER, just as for a buffer that is too short.
    if (record == nullptr || *length < static_cast<int32_t>(kUserSettingInfoSize)) {
        *length = static_cast<int32_t>(kUserSettingInfoSize);
        return DMA_ERR_BUFFER;
    }
    BYTE built[kUserSettingInfoSize] = {};
    WORD word = kUserSettingInfoVersion;
    std::memcpy(built, &word, 2);
    word = kGroupASize;
    std::memcpy(built + kGroupASizeOffset, &word, 2);
    word = kGroupBSize;
    std::memcpy(built + kGroupBSizeOffset, &word, 2);

    const char* name = handle->user_name;
    std::u16string wide;
    if (!dma_AnsiToWideAlloc(name, strnlen(name, sizeof(handle->user_name)), &wide, 0)) return DMA_ERR_FAILED;
    if (wide.size() > kUserNameBytes / 2 - 1) wide.resize(kUserNameBytes / 2 - 1);
    dma_WriteWideField(built + kUserNameOffset, kUserNameBytes, wide);

    for (const UserSettingField* group : kAllGroups)
        for (const UserSettingField* f = group; f->func_id != 0; ++f)
            if (!read_field(handle, *f, built)) return DMA_ERR_FAILED;
    // Reached only when every item was read, so a failure leaves the caller's record untouched.
    std::memcpy(record, built, sizeof(built));
    return DMA_OK;
}

// The record carries no size: its version word says whether 556 or 980 bytes are read.
// Only groups A and B are written; the header items belong to the settings block itself.
DMA_API int32_t DMA_SetUserSettingInfo(const DmaHandle* handle, const void* record) {
    if (handle == nullptr || record == nullptr) return DMA_ERR_FAILED;
    UINT_PTR cell = 0;
    WORD type = 0;
    LONG length = 0;
    // A failed read of 5163 counts as switched off, not as an error.
    bool old_record = dma_ReadNumber(handle, kOldRecordItem, &cell, &type, &length) && cell == 1;
    BYTE upgraded[kUserSettingInfoSize] = {};
    if (dma_UpgradeUserSettingInfo(static_cast<const BYTE*>(record), upgraded, old_record) == 0)
        return DMA_ERR_FAILED;
    // Stops at the first item that fails; the items written before it are not put back.
    for (const UserSettingField* group : kWritableGroups)
        for (const UserSettingField* f = group; f->func_id != 0; ++f)
            if (!write_field(handle, *f, upgraded)) return DMA_ERR_FAILED;
    return DMA_OK;
}
