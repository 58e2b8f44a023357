// Whole-image comparison, the setter by type and the effective getter with neutral values.
#include <cstring>
#include <iterator>

#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_table.h"

namespace {

// Both ends are included.
struct IdRange {
    WORD first;
    WORD last;
};

// Items a comparison of two images never looks at.
static const IdRange kNeverCompared[] = {
    {1, 6},     {9, 10},    {13, 14},   {17, 17},   {19, 22},   {24, 25},   {257, 258},   {260, 261},   {266, 266},
    {349, 349}, {365, 372}, {374, 374}, {439, 439}, {442, 442}, {463, 463}, {1295, 1295}, {1793, 1793}, {1824, 1828},
};

bool in_ranges(const IdRange* ranges, size_t count, WORD id)
{
    for (size_t i = 0; i < count; ++i)
        if (id >= ranges[i].first && id <= ranges[i].last)
            return true;
    return false;
}

bool never_compared(WORD id)
{
    return in_ranges(kNeverCompared, std::size(kNeverCompared), id);
}

// The cell of a text item holds a pointer; null counts as empty.
bool text_nonempty(ULONG_PTR cell)
{
    const WCHAR* text = reinterpret_cast<const WCHAR*>(cell);
    return text && text[0] != 0;
}

// What a setting needs of the others to apply: a colour-matching mode that adjusts (2 or 4),
// that in colour, colour, grey, or quality mode 8.
enum class Applies { Always, WhenAdjusting, WhenAdjustingColour, InColour, InGrey, InQualityMode8 };

// The first matching row decides, and an id in no row always applies. Id 280, for example, needs a
// colour mode other than 1 and a matching mode of 2 or 4.
static const struct {
    IdRange ids;
    Applies rule;
} kApplicability[] = {
    {{273, 277}, Applies::WhenAdjusting},
    {{282, 288}, Applies::WhenAdjusting},
    {{1303, 1304}, Applies::WhenAdjusting},
    {{1832, 1833}, Applies::WhenAdjusting},
    {{278, 281}, Applies::WhenAdjustingColour},
    {{291, 291}, Applies::WhenAdjustingColour},
    {{392, 400}, Applies::InColour},
    {{1317, 1317}, Applies::InColour},
    {{454, 454}, Applies::InGrey},
    {{1308, 1308}, Applies::InGrey},
    {{1311, 1311}, Applies::InGrey},
    {{1318, 1318}, Applies::InGrey},
    {{1307, 1307}, Applies::InQualityMode8},
};

Applies applicability(WORD id)
{
    for (const auto& row : kApplicability)
        if (id >= row.ids.first && id <= row.ids.last)
            return row.rule;
    return Applies::Always;
}

// 1 applies, 0 does not, -1 a governing item cannot be read.
int dm_ItemApplicability(WORD id, const void* devmode, const void* settings_block)
{
    Applies rule = applicability(id);
    // Returning here spares most items any further read, so they cannot fail because of a
    // governing item.
    if (rule == Applies::Always)
        return 1;
    LONG matching = 0, color_mode = 0, quality_mode = 0;
    switch (rule) {
    case Applies::WhenAdjusting:
        if (!dm_ReadNumber(FUNC_COLOR_MATCHING, devmode, settings_block, &matching))
            return -1;
        return matching == 2 || matching == 4;
    case Applies::WhenAdjustingColour:
        if (!dm_ReadNumber(FUNC_COLOR_MODE, devmode, settings_block, &color_mode) ||
            !dm_ReadNumber(FUNC_COLOR_MATCHING, devmode, settings_block, &matching))
            return -1;
        // Colour mode 1 is grey; any other value counts as colour, here and in the two cases
        // below.
        return color_mode != 1 && (matching == 2 || matching == 4);
    case Applies::InColour:
        if (!dm_ReadNumber(FUNC_COLOR_MODE, devmode, settings_block, &color_mode))
            return -1;
        return color_mode != 1;
    case Applies::InGrey:
        if (!dm_ReadNumber(FUNC_COLOR_MODE, devmode, settings_block, &color_mode))
            return -1;
        return color_mode == 1;
    case Applies::InQualityMode8:
        if (!dm_ReadNumber(FUNC_QUALITY_MODE, devmode, settings_block, &quality_mode))
            return -1;
        return quality_mode == 8;
    default:
        return 1;
    }
}

// The neutral value of an item that does not apply is 0 in the type and size of its row; any
// other item takes a 32-bit 0.
static const struct {
    // Id 280 becomes a 16-bit 0 of size 2, and 1832 a null text of size 0, so readers of that text
    // must accept a null pointer. Id 392 has no row and takes the 32-bit 0.
    IdRange ids;
    WORD type;
    LONG size;
} kNeutralValues[] = {
    {{454, 454}, VALUE_BYTE, 1},
    {{1832, 1833}, VALUE_WTEXT, 0},
    {{274, 288}, VALUE_INT16, 2},
    {{291, 291}, VALUE_INT16, 2},
};

// Replaces type and size together with the value, so a caller must use the returned ones and not
// those of the stored item.
void neutral_value(WORD id, WORD* type, LONG* size, ULONG_PTR* value)
{
    *value = 0;
    *type = VALUE_UINT32;
    *size = 4;
    for (const auto& row : kNeutralValues) {
        if (id >= row.ids.first && id <= row.ids.last) {
            *type = row.type;
            *size = row.size;
            return;
        }
    }
}

}  // namespace

// Returns 1 when all compared items are equal. A difference and an unreadable item both give 0, so
// 0 does not prove that the images differ.
int dm_CompareGroups(const void* a, const void* b, const void* settings_block)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR text_a = 0, text_b = 0;
    if (dm_GetValue(FUNC_STAMP_NAME, a, settings_block, &type, &length, &text_a) != ITEM_DONE ||
        dm_GetValue(FUNC_STAMP_NAME, b, settings_block, &type, &length, &text_b) != ITEM_DONE)
        return 0;
    // A stamp name in either image is enough to bring the grouped items into the comparison; with
    // none in both, differences among them are ignored.
    bool groups = text_nonempty(text_a) || text_nonempty(text_b);
    for (const SettingRange* range = SettingItemTable; range->items; ++range) {
        // Both sides would be read with the same settings block, so these items could not tell the
        // two images apart.
        if (range->area == AREA_SETTINGS)
            continue;
        for (const SettingItem* item = range->items; item->func_id != 0; ++item) {
            WORD id = static_cast<WORD>(item->func_id);
            // LOGFONT items are skipped too, so two images that differ only in a font compare as
            // equal.
            if (item->value_type == VALUE_LOGFONT || never_compared(id) || (!groups && dm_IsGroupedFuncID(id)))
                continue;
            WORD type_a = 0, type_b = 0;
            LONG len_a = 0, len_b = 0;
            ULONG_PTR va = 0, vb = 0;
            if (dm_GetValue(id, a, settings_block, &type_a, &len_a, &va) != ITEM_DONE ||
                dm_GetValue(id, b, settings_block, &type_b, &len_b, &vb) != ITEM_DONE)
                return 0;
            // For a text the cell already is the pointer to compare; for other types the address
            // of the cell is passed.
            int order = type_a == VALUE_WTEXT ? CompareValues(type_a, reinterpret_cast<const void*>(va),
                                                              reinterpret_cast<const void*>(vb))
                                              : CompareValues(type_a, &va, &vb);
            if (order != 0)
                return 0;
        }
    }
    return 1;
}

// For a text, value carries the pointer to the string, and the size is measured from it. The
// result is the status of dm_SetValue.
WORD dm_SetValueByType(void* devmode, void* settings_block, WORD func_id, WORD type, ULONG_PTR value)
{
    // The width follows the type, so that booleans, exchange types and texts can be written.
    const void* sized = type == VALUE_WTEXT ? reinterpret_cast<const void*>(value) : nullptr;
    LONG size = ValueTypeSize(sized, type, -1);
    return dm_SetValue(func_id, devmode, settings_block, type, size, &value);
}

// Reads the stored value, then adjusts it to what the other settings let take effect; the images
// themselves are not changed. On 3 the outputs must be ignored, as they may already hold the
// stored value.
WORD dm_GetEffectiveItem(WORD func_id, const void* devmode, const void* settings_block, WORD* type, LONG* size,
                         ULONG_PTR* value)
{
    if (!type || !size || !value)
        return 3;
    *value = 0;
    if (dm_GetValue(func_id, devmode, settings_block, type, size, value) != ITEM_DONE)
        return 3;
    if (func_id == FUNC_600_DPI_ONLY) {
        LONG quality = 0;
        // With a print quality of 300 the item reads 0; with 600, or when the quality cannot be
        // read, the stored value stands.
        if (dm_ReadNumber(FUNC_DM_PRINT_QUALITY, devmode, settings_block, &quality) && quality != 600)
            StoreValue(*type, value, 0);
        return 0;
    }
    if (func_id == FUNC_PROTOCOL_VERSION) {
        LONG stored_job = 0;
        // A stored job of exactly 1 replaces the version with this fixed number, written in the
        // item's own type. Otherwise the stored version is returned.
        if (dm_ReadNumber(FUNC_STORED_JOB, devmode, settings_block, &stored_job) && stored_job == 1)
            StoreValue(*type, value, 0x1010802);
        return 0;
    }
    int applies = dm_ItemApplicability(func_id, devmode, settings_block);
    // An unreadable governing item is a failure, not a reason to assume that the setting applies.
    if (applies < 0)
        return 3;
    if (applies == 0)
        neutral_value(func_id, type, size, value);
    return 0;
}

// The last parameter is ignored, since the type comes from the item itself. For a text the result
// is its pointer as a number, which is 0 for a neutral text.
ULONG_PTR dm_GetEffectiveValue(const void* devmode, const void* settings_block, WORD func_id, WORD)
{
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR cell = 0;
    if (dm_GetEffectiveItem(func_id, devmode, settings_block, &type, &size, &cell) == 3)
        return 0xFFFFFFFF;
    return cell;
}
