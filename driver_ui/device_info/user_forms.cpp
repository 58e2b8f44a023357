// The user-defined paper slots of the settings block, and the test for device options in a list
// of changed settings.
#include <cstring>

#include "driver_core/base/setting_access.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/device_info/device_info.h"
#include "settings_items/item_types.h"

namespace {

// Reads a user-defined paper slot from the settings block and tests a list of setting ids for
// device options. Slot settings and paper codes are found as a base plus the slot number; the
// option test scans a table of id ranges.
constexpr WORD kFirstSlotCode = 261;   // slots 1 to 5: 262 to 266
constexpr WORD kLaterSlotCode = 281;   // slots 6 to 20: 287 to 301
constexpr int kFirstSlotsEnd = 5;
constexpr WORD kSlotWidth = 5888;
// Slot 20 has its width at 5908 and slot 1 its length at 5909, so the runs do not overlap.
constexpr WORD kSlotLength = 5908;
constexpr WORD kSlotName = 5928;

struct IdRange {
    WORD first;
    WORD last;
};

static const IdRange kDeviceOptionRanges[] = {
    {4097, 4368}, {6145, 6159}, {6160, 6174}, {6175, 6189},
    {6220, 6234}, {6235, 6249}, {6250, 6264}, {6401, 6410},
};

}  // namespace

int GetUserFormSlot(int* slot, const void* settings, WORD* code, WORD* width, WORD* length, const WCHAR** name)
{
    if (slot == nullptr)
        return 0;
    // Slot 0 with no outputs asks for the number of slots.
    if (*slot == 0) {
        if (code != nullptr || width != nullptr || length != nullptr || name != nullptr)
            return 0;
        *slot = kUserFormSlots;
        return 1;
    }
    if (*slot < 1 || *slot > kUserFormSlots || settings == nullptr)
        return 0;
    const WORD i = static_cast<WORD>(*slot);
    // Both sizes must be readable even when the caller wants neither.
    LONG w = 0, l = 0;
    if (!dm_ReadNumber(static_cast<WORD>(kSlotWidth + i), nullptr, settings, &w) ||
        !dm_ReadNumber(static_cast<WORD>(kSlotLength + i), nullptr, settings, &l))
        return 0;
    const WCHAR* text = nullptr;
    if (name != nullptr) {
        WORD type = 0;
        LONG size = 0;
        alignas(8) BYTE cell[8] = {};
        if (dm_GetValue(static_cast<WORD>(kSlotName + i), nullptr, settings, &type, &size, cell) != ITEM_DONE ||
            type != VALUE_WTEXT)
            return 0;
        std::memcpy(&text, cell, sizeof text);
    }
    // Outputs are written only after the reads have worked. Slot 5 gives 261 + 5 = 266, slot 6
    // gives 281 + 6 = 287.
    if (code != nullptr)
        *code = static_cast<WORD>((*slot <= kFirstSlotsEnd ? kFirstSlotCode : kLaterSlotCode) + i);
    if (width != nullptr)
        *width = static_cast<WORD>(w);
    if (length != nullptr)
        *length = static_cast<WORD>(l);
    if (name != nullptr)
        *name = text;
    return 1;
}

// The list ends at id 0; a null list gives 0.
int HasDeviceOptionIds(const WORD* func_ids)
{
    for (const WORD* id = func_ids; id != nullptr && *id != 0; ++id)
        for (const IdRange& range : kDeviceOptionRanges)
            if (*id >= range.first && *id <= range.last)
                return 1;
    return 0;
}
